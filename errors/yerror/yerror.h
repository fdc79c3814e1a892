// Errors with a text, an optional cause, an error code and the call stack
// captured where they were made.
//
//   rt::error err = yerror::NewCodef(ycode::CodeNotFound, "user %d", 7);
//   err = yerror::Wrap(err, "load profile");       // "load profile: user 7"
//   yerror::Code(err) == ycode::CodeNotFound;       // wrapping keeps the code
//   rt::Sprintf("%+v", err);                         // the text, then the stack
//
// The constructors record the call stack with its first frame in the
// function that called them; names, files and lines are resolved only when
// a stack text is asked for. Wrapping an absent error gives an absent error.
#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "errors/ycode/ycode.h"
#include "internal/rt/format.h"
#include "internal/rt/typeof.h"

namespace yerror {

// Capabilities that any error may offer; the package functions below ask an
// error for them with dynamic_cast. Error offers all of them.
class ICause {
 public:
  virtual ~ICause() = default;
  virtual rt::error Cause() const = 0;  // the root cause
};
class ICode {
 public:
  virtual ~ICode() = default;
  virtual ycode::Code Code() const = 0;
};
class ICurrent {
 public:
  virtual ~ICurrent() = default;
  virtual rt::error Current() const = 0;  // the error without its cause
};
class IEqual {
 public:
  virtual ~IEqual() = default;
  virtual bool Equal(const rt::error& target) const = 0;
};
class IIs {
 public:
  virtual ~IIs() = default;
  virtual bool Is(const rt::error& target) const = 0;  // this error or one of its causes equals target
};
class IStack {
 public:
  virtual ~IStack() = default;
  virtual std::string Stack() const = 0;
};
class IUnwrap {
 public:
  virtual ~IUnwrap() = default;
  virtual rt::error Unwrap() const = 0;  // the next error of the chain
};

namespace detail {
// Makes an error, capturing the stack above its caller (and skip frames more)
// when capture is set. The constructors below are inlined into their
// callers, so the first recorded frame is the constructor's caller.
[[gnu::noinline]] rt::error Make(rt::error cause, std::string text, ycode::Code code, bool capture, int skip);
std::string Join(std::initializer_list<std::string_view> texts);
template <class... T>
concept Texts = (std::convertible_to<const T&, std::string_view> && ...);
}  // namespace detail

// The framework's error ("*yerror.Error"), always held through an rt::error.
// C++ does not let a class own a member function of its own name, so the
// class is ErrorObject and Error is its name in this package.
class ErrorObject final : public rt::ErrorBase,
                          public ICause,
                          public ICode,
                          public ICurrent,
                          public IEqual,
                          public IIs,
                          public IStack,
                          public IUnwrap {
 public:
  static constexpr int kMaxFrames = 64;

  ErrorObject(rt::error cause, std::string text, ycode::Code code);

  // The own text (or the code's message when it is empty), then ": " and
  // the cause's text when there is a cause.
  std::string Error() const override;
  const rt::Type* GoType() const override;
  // Walks down the causes to the last one: an error without a cause gives
  // a new plain error with its own text.
  rt::error Cause() const override;
  // The own code; when it is CodeNil, the code of the cause. An error made
  // without a code (NewOption) has an absent code.
  ycode::Code Code() const override;
  rt::error Current() const override;
  bool Equal(const rt::error& target) const override;
  bool Is(const rt::error& target) const override;
  // The numbered levels of the chain, each with its frames.
  std::string Stack() const override;
  rt::error Unwrap() const override { return cause_; }
  void SetCode(ycode::Code code) { code_ = std::move(code); }

  // %v %s: the full text; %-v %-s: the own text (the full text when it is
  // empty); %+s: the stack text; %+v: the full text, "\n", the stack text.
  // Other verbs print nothing.
  void Format(rt::FmtState& state, char32_t verb) const;
  // A JSON string holding the full text.
  rt::Result<rt::Bytes> MarshalJSON() const;

 private:
  friend rt::error detail::Make(rt::error cause, std::string text, ycode::Code code, bool capture, int skip);

  // The own text, or the full text when the own text is empty.
  std::string OwnText() const;

  rt::error cause_;
  std::string text_;
  ycode::Code code_;
  int frame_count_ = 0;
  std::array<std::uintptr_t, kMaxFrames> frames_;
};

using Error = ErrorObject;

// The argument record of NewOption.
struct Option {
  YX_RECORD(Option, "github.com/yondo/yx/errors/yerror");
  YX_FIELD(Error, "", rt::error);           // the cause, may be absent
  YX_FIELD(Stack, "", bool) = false;        // capture the call stack
  YX_FIELD(Text, "", std::string);
  YX_FIELD(Code, "", ycode::Code);          // may be absent
};

[[gnu::always_inline]] inline rt::error New(std::string_view text) {
  return detail::Make(nullptr, std::string(text), ycode::CodeNil, true, 0);
}
// New, leaving skip more frames out of the stack.
[[gnu::always_inline]] inline rt::error NewSkip(int skip, std::string_view text) {
  return detail::Make(nullptr, std::string(text), ycode::CodeNil, true, skip);
}
template <class... A>
[[gnu::always_inline]] inline rt::error Newf(std::string_view format, const A&... args) {
  return detail::Make(nullptr, rt::Sprintf(format, args...), ycode::CodeNil, true, 0);
}
// The texts joined by ", ".
template <class... T>
  requires detail::Texts<T...>
[[gnu::always_inline]] inline rt::error NewCode(ycode::Code code, const T&... texts) {
  return detail::Make(nullptr, detail::Join({std::string_view(texts)...}), std::move(code), true, 0);
}
template <class... A>
[[gnu::always_inline]] inline rt::error NewCodef(ycode::Code code, std::string_view format, const A&... args) {
  return detail::Make(nullptr, rt::Sprintf(format, args...), std::move(code), true, 0);
}
template <class... A>
[[gnu::always_inline]] inline rt::error NewCodeSkipf(ycode::Code code, int skip, std::string_view format,
                                                     const A&... args) {
  return detail::Make(nullptr, rt::Sprintf(format, args...), std::move(code), true, skip);
}
// Text, code and cause from the record; the stack only when Stack is set.
[[gnu::always_inline]] inline rt::error NewOption(const Option& option) {
  return detail::Make(option.Error, option.Text, option.Code, option.Stack, 0);
}

// Functions on any error. Code: CodeNil for an absent error, the code of an
// ICode, else the code of what an IUnwrap unwraps to, else CodeNil.
ycode::Code Code(const rt::error& err);

// The wrappers take over the code of the error they wrap (Wrap, Wrapf) or
// set their own (WrapCode, WrapCodef).
[[gnu::always_inline]] inline rt::error Wrap(const rt::error& err, std::string_view text) {
  if (!err) return nullptr;
  return detail::Make(err, std::string(text), Code(err), true, 0);
}
template <class... A>
[[gnu::always_inline]] inline rt::error Wrapf(const rt::error& err, std::string_view format, const A&... args) {
  if (!err) return nullptr;
  return detail::Make(err, rt::Sprintf(format, args...), Code(err), true, 0);
}
template <class... T>
  requires detail::Texts<T...>
[[gnu::always_inline]] inline rt::error WrapCode(ycode::Code code, const rt::error& err, const T&... texts) {
  if (!err) return nullptr;
  return detail::Make(err, detail::Join({std::string_view(texts)...}), std::move(code), true, 0);
}
template <class... A>
[[gnu::always_inline]] inline rt::error WrapCodef(ycode::Code code, const rt::error& err, std::string_view format,
                                                  const A&... args) {
  if (!err) return nullptr;
  return detail::Make(err, rt::Sprintf(format, args...), std::move(code), true, 0);
}

// The ICurrent's Current, else the error itself.
rt::error Current(const rt::error& err);
// The same object (or both absent), else whichever of the two offers IEqual decides.
bool Equal(const rt::error& err, const rt::error& target);
bool HasStack(const rt::error& err);
// The ICause's root cause; else the root cause of what an IUnwrap unwraps
// to; else the error itself.
rt::error Cause(const rt::error& err);
// Equal, else the IIs's Is, else Is on what an IUnwrap unwraps to.
bool Is(const rt::error& err, const rt::error& target);
// The IUnwrap's next error, else absent.
rt::error Unwrap(const rt::error& err);
// The IStack's stack text, else the error's text; empty for an absent error.
std::string Stack(const rt::error& err);

}  // namespace yerror
