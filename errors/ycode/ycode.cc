/*
 * Builds, prints and compares error codes, and describes their type to the runtime so that a code
 * inside an rt::Any can be compared, hashed and printed. Equality and hash are registered together
 * and have to agree. Presence is part of the value, so an absent code differs from a present one
 * with number 0 and no message.
 */
#include "errors/ycode/ycode.h"

#include <utility>

#include "internal/rt/format.h"

namespace ycode {

namespace {

// The type's equal hook is tested before a == b runs, so details of a type without one, such as a
// list, are unequal even to themselves.
bool DetailsEqual(const rt::Any& a, const rt::Any& b) {
  if (a.type() != b.type()) return false;
  if (a.IsNil()) return true;
  return a.type()->equal && a == b;
}

}  // namespace

localCode::localCode(std::int64_t code, std::string message, rt::Any detail)
    : present_(true), code_(code), message_(std::move(message)), detail_(std::move(detail)) {}

std::string localCode::String() const {
  if (!present_) return "<nil>";
  std::string s = std::to_string(code_);
  // With a detail the colon is written even when the message is empty: number 2 with detail "d"
  // gives "2: d".
  if (!detail_.IsNil()) return s + ":" + message_ + " " + rt::Sprintf("%v", detail_);
  if (!message_.empty()) return s + ":" + message_;
  return s;
}

bool operator==(const localCode& a, const localCode& b) {
  if (a.present_ != b.present_) return false;
  return !a.present_ || (a.code_ == b.code_ && a.message_ == b.message_ && DetailsEqual(a.detail_, b.detail_));
}

Code New(std::int64_t code, std::string message, rt::Any detail) {
  return Code(code, std::move(message), std::move(detail));
}

Code WithCode(const Code& code, rt::Any detail) {
  // Without this check the absent code would turn into a present one with number 0.
  if (code.IsNil()) return Code();
  return Code(code.Code(), code.Message(), std::move(detail));
}

namespace detail {

void DescribeCode(rt::Type& t) {
  t.kind = rt::Kind::Struct;
  t.pkg_path = "github.com/yondo/yx/errors/ycode";
  t.type_name = "localCode";
  t.name = "ycode.localCode";
  t.equal = [](const void* a, const void* b) {
    return *static_cast<const localCode*>(a) == *static_cast<const localCode*>(b);
  };
  // The detail is left out, so codes that differ just in it share a hash; equal codes still hash
  // alike.
  t.hash = [](const void* p) {
    const auto* c = static_cast<const localCode*>(p);
    return rt::detail::HashCombine(std::hash<std::int64_t>()(c->Code()), std::hash<std::string>()(c->Message()));
  };
  rt::detail::FillHooks<localCode, rt::detail::ValueRecv<localCode>>(t.hooks);
}

}  // namespace detail

}  // namespace ycode
