/*
 * Makes errors and answers questions about chains of them. Construction ends in Make, which stores
 * raw frame addresses next to text, code and cause. The free functions accept any error and ask it
 * for one capability by dynamic_cast, with a fallback when it is not offered. ErrorObject's
 * methods use some of them on their cause, so a chain can mix this class with other error types.
 */
#include "errors/yerror/yerror.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "internal/rt/stack.h"

namespace yerror {

namespace detail {

// A negative skip counts as 0, and a large one is cut before 1 is added, so the sum cannot
// overflow.
rt::error Make(rt::error cause, std::string text, ycode::Code code, bool capture, int skip) {
  auto e = std::make_shared<ErrorObject>(std::move(cause), std::move(text), std::move(code));
  // Without capture frame_count_ stays 0. The array is not initialised, so entries from
  // frame_count_ on must not be read.
  if (capture) {
    // No call stack is this deep; a larger skip leaves out every frame alike.
    constexpr int kDeepestSkip = 1 << 20;
    // Leaves out this frame: the constructors are inlined into their callers.
    e->frame_count_ =
        rt::CaptureStack(e->frames_.data(), ErrorObject::kMaxFrames, 1 + std::clamp(skip, 0, kDeepestSkip));
  }
  return e;
}

// No texts give an empty string, and Error then falls back to the code's message:
// NewCode(CodeNotFound) reads "Not Found".
std::string Join(std::initializer_list<std::string_view> texts) {
  std::string s;
  for (auto t = texts.begin(); t != texts.end(); ++t) {
    if (t != texts.begin()) s += ", ";
    s += *t;
  }
  return s;
}

}  // namespace detail

ErrorObject::ErrorObject(rt::error cause, std::string text, ycode::Code code)
    : cause_(std::move(cause)), text_(std::move(text)), code_(std::move(code)) {}

const rt::Type* ErrorObject::GoType() const { return rt::ErrorTypeOf<ErrorObject>("*yerror.Error"); }

std::string ErrorObject::Error() const {
  std::string s = text_;
  if (s.empty() && !code_.IsNil()) s = code_.Message();
  if (cause_) {
    if (!s.empty()) s += ": ";
    s += cause_->Error();
  }
  return s;
}

std::string ErrorObject::OwnText() const { return text_.empty() ? Error() : text_; }

rt::error ErrorObject::Cause() const {
  const ErrorObject* e = this;
  while (e->cause_) {
    const auto* next = dynamic_cast<const ErrorObject*>(e->cause_.get());
    if (!next) {
      // An error of another type ends the walk: it names the root cause itself if it can, else it
      // counts as the root.
      if (const auto* c = dynamic_cast<const ICause*>(e->cause_.get())) return c->Cause();
      return e->cause_;
    }
    e = next;
  }
  // The last error of the chain is of this class, and just its text is carried over. Each call
  // makes a new object, so the result cannot be found again by pointer.
  return rt::NewError(e->text_);
}

ycode::Code ErrorObject::Code() const {
  // CodeNil is compared by value and means "ask the cause"; without a cause the free function
  // gives CodeNil back. An absent code is not equal to CodeNil and is returned as it is.
  if (code_ == ycode::CodeNil) return yerror::Code(cause_);
  return code_;
}

rt::error ErrorObject::Current() const {
  auto e = std::make_shared<ErrorObject>(nullptr, text_, code_);
  e->frame_count_ = frame_count_;
  std::copy_n(frames_.begin(), frame_count_, e->frames_.begin());
  return e;
}

bool ErrorObject::Equal(const rt::error& target) const {
  if (target.get() == this) return true;
  if (!target) return false;
  // Code and text decide, not the place of origin: two errors made by New("x") in different
  // functions are equal.
  if (yerror::Code(target) != code_) return false;
  const auto* other = dynamic_cast<const ErrorObject*>(target.get());
  return (other ? other->OwnText() : target->Error()) == text_;
}

bool ErrorObject::Is(const rt::error& target) const {
  if (Equal(target)) return true;
  if (!cause_) return false;
  if (yerror::Equal(cause_, target)) return true;
  // When the cause is of this class too, its Is does the same one step further down, which takes
  // the search along the chain.
  if (const auto* c = dynamic_cast<const IIs*>(cause_.get())) return c->Is(target);
  return false;
}

ycode::Code Code(const rt::error& err) {
  if (!err) return ycode::CodeNil;
  if (const auto* c = dynamic_cast<const ICode*>(err.get())) return c->Code();
  if (const auto* u = dynamic_cast<const IUnwrap*>(err.get())) return Code(u->Unwrap());
  return ycode::CodeNil;
}

rt::error Current(const rt::error& err) {
  // For an absent error the pointer is null and dynamic_cast gives null as well, so the absent
  // error is returned.
  if (const auto* c = dynamic_cast<const ICurrent*>(err.get())) return c->Current();
  return err;
}

bool Equal(const rt::error& err, const rt::error& target) {
  if (err == target) return true;
  if (const auto* e = dynamic_cast<const IEqual*>(err.get())) return e->Equal(target);
  // The target is asked with the roles swapped, so an error without IEqual on the left can still
  // equal one that has it.
  if (const auto* t = dynamic_cast<const IEqual*>(target.get())) return t->Equal(err);
  return false;
}

// Tells whether the error can give a stack text, not whether frames were recorded: an error from
// NewOption without Stack also gives true.
bool HasStack(const rt::error& err) { return dynamic_cast<const IStack*>(err.get()) != nullptr; }

rt::error Cause(const rt::error& err) {
  if (const auto* c = dynamic_cast<const ICause*>(err.get())) return c->Cause();
  if (const auto* u = dynamic_cast<const IUnwrap*>(err.get())) {
    // An error that unwraps to nothing is the root itself, so it falls through to the return
    // below.
    if (rt::error next = u->Unwrap()) return Cause(next);
  }
  return err;
}

bool Is(const rt::error& err, const rt::error& target) {
  if (Equal(err, target)) return true;
  // The answer of an IIs is final; unwrapping here serves errors that do not offer it.
  if (const auto* i = dynamic_cast<const IIs*>(err.get())) return i->Is(target);
  if (const auto* u = dynamic_cast<const IUnwrap*>(err.get())) {
    if (rt::error next = u->Unwrap()) return Is(next, target);
  }
  return false;
}

rt::error Unwrap(const rt::error& err) {
  if (const auto* u = dynamic_cast<const IUnwrap*>(err.get())) return u->Unwrap();
  return nullptr;
}

std::string Stack(const rt::error& err) {
  if (!err) return "";
  if (const auto* s = dynamic_cast<const IStack*>(err.get())) return s->Stack();
  return err->Error();
}

}  // namespace yerror
