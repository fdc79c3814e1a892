#include <array>
#include <string_view>

#include "internal/rt/method.h"
#include "util/yconv/exact.h"
#include "util/yconv/yconv.h"

namespace yconv {
namespace {

// The texts that are false in lower case. Lower-casing maps no character
// outside ASCII onto the letters and digits of these texts, so only ASCII
// letters need lowering: any other byte makes a text true.
constexpr std::array<std::string_view, 5> kFalseTexts = {"", "0", "no", "off", "false"};

bool IsFalseText(std::string_view s) {
  if (s.size() > 5) return false;
  char lower[5];
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    lower[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  const std::string_view l(lower, s.size());
  for (std::string_view f : kFalseTexts) {
    if (l == f) return true;
  }
  return false;
}

}  // namespace

bool Bool(const rt::Any& any) {
  const rt::Type* t = any.type();
  if (!t) return false;
  const void* p = any.data();
  if (t == rt::TypeOf<bool>()) return *static_cast<const bool*>(p);
  if (t == rt::TypeOf<std::string>()) return !IsFalseText(detail::StringAt(p));
  if (detail::IsBytes(t)) return !IsFalseText(rt::View(*static_cast<const rt::Bytes*>(p)));
  if (auto hook = rt::FindMethod<bool()>(t, "Bool")) return hook(p);
  switch (t->kind) {
    case rt::Kind::Array:
    case rt::Kind::Slice:
      return t->slice->len(p) != 0;
    case rt::Kind::Map:
      return t->map->len(p) != 0;
    case rt::Kind::Ptr:
      return !t->ptr->is_nil(p);
    case rt::Kind::Struct:
      return true;
    default:
      break;
  }
  if (detail::IsBuiltinScalar(t) && rt::IsIntegerKind(t->kind)) {
    return rt::IsSignedKind(t->kind) ? detail::SignedAt(t->kind, p) != 0 : detail::UnsignedAt(t->kind, p) != 0;
  }
  return !IsFalseText(String(any));
}

}  // namespace yconv
