/*
 * Converts a value to an integer by trying steps in a fixed order. ExactInteger settles []byte and
 * the built-in integers, floats and bool; then a built-in text is parsed, then the type's own
 * method is asked, and last the text that String gives is parsed. The work is done at 64 bits,
 * signed or unsigned, and the narrower functions cut that result down. A nil value gives 0.
 */
#include <type_traits>

#include "encoding/ybinary/ybinary.h"
#include "internal/rt/method.h"
#include "util/yconv/exact.h"
#include "util/yconv/numbers.h"
#include "util/yconv/yconv.h"

namespace yconv {
namespace {

// Step one of Int64 and Uint64: integers, floats, bool and []byte.
template <class R>
bool ExactInteger(const rt::Type* t, const void* p, R& out) {
  // Bytes are read little-endian, so {0, 1} gives 256.
  if (detail::IsBytes(t)) {
    const auto& b = *static_cast<const rt::Bytes*>(p);
    out = static_cast<R>(ybinary::LeDecodeToUint64(b));
    return true;
  }
  // A type refused here goes on to the text and method steps of the caller.
  if (!detail::IsBuiltinScalar(t)) return false;
  const rt::Kind k = t->kind;
  if (rt::IsSignedKind(k)) {
    out = static_cast<R>(detail::SignedAt(k, p));
  } else if (rt::IsUnsignedKind(k)) {
    out = static_cast<R>(detail::UnsignedAt(k, p));
  } else if (rt::IsFloatKind(k)) {
    // A float32 widens to double without loss, so one pair of float conversions serves both
    // widths.
    const double f = k == rt::Kind::Float32 ? *static_cast<const float*>(p) : *static_cast<const double*>(p);
    if constexpr (std::is_signed_v<R>) {
      out = detail::FloatToInt64(f);
    } else {
      out = detail::FloatToUint64(f);
    }
  } else if (k == rt::Kind::Bool) {
    out = *static_cast<const bool*>(p) ? 1 : 0;
  } else {
    return false;  // text is read by the text step
  }
  return true;
}

// Float64 of the value whose text is s: the text itself when the value is
// a text, so that it is not formed twice.
double FloatOfValue(const rt::Any& any, std::string_view s) {
  return any.type() == rt::TypeOf<std::string>() ? detail::ParseFloat(s) : Float64(any);
}

// Tries hexadecimal, then decimal, then floating point: "-0x10" gives -16, and "2.5" fails both
// integer parses and ends as 2.
std::int64_t Int64OfText(const rt::Any& any, std::string_view s) {
  // The float step needs the sign still in the text, because apply is not used on its result.
  const std::string_view whole = s;
  bool negative = false;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  // The sign is applied with wrap-around, as Go's integer multiplication.
  const auto apply = [negative](std::int64_t v) {
    // Negating as unsigned avoids signed overflow: the smallest int64 comes back as itself.
    return negative ? static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(v)) : v;
  };
  std::int64_t v = 0;
  // The length test keeps a bare "0x" from being parsed as hexadecimal with no digits.
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X') && detail::ParseInt(s.substr(2), 16, v)) {
    return apply(v);
  }
  if (detail::ParseInt(s, 10, v)) return apply(v);
  return detail::FloatToInt64(FloatOfValue(any, whole));
}

// Unlike Int64OfText this strips no sign; the text goes to the parsers as it stands.
std::uint64_t Uint64OfText(const rt::Any& any, std::string_view s) {
  std::uint64_t v = 0;
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X') && detail::ParseUint(s.substr(2), 16, v)) {
    return v;
  }
  if (detail::ParseUint(s, 10, v)) return v;
  return detail::FloatToUint64(FloatOfValue(any, s));
}

}  // namespace

std::int64_t Int64(const rt::Any& any) {
  const rt::Type* t = any.type();
  if (!t) return 0;
  const void* p = any.data();
  std::int64_t out = 0;
  if (ExactInteger(t, p, out)) return out;
  if (t == rt::TypeOf<std::string>()) return Int64OfText(any, detail::StringAt(p));
  if (auto hook = rt::FindMethod<std::int64_t()>(t, "Int64")) return hook(p);
  // The temporary text lives until the call returns, so the view taken of it stays valid.
  return Int64OfText(any, String(any));
}

std::uint64_t Uint64(const rt::Any& any) {
  const rt::Type* t = any.type();
  if (!t) return 0;
  const void* p = any.data();
  std::uint64_t out = 0;
  // A negative integer wraps here: -1 becomes 18446744073709551615.
  if (ExactInteger(t, p, out)) return out;
  if (t == rt::TypeOf<std::string>()) return Uint64OfText(any, detail::StringAt(p));
  if (auto hook = rt::FindMethod<std::uint64_t()>(t, "Uint64")) return hook(p);
  return Uint64OfText(any, String(any));
}

// The narrower integers keep the low bits of the 64-bit conversion.
rt::Int Int(const rt::Any& any) { return Int64(any); }
// 300 is 256 + 44, so it gives 44, and 200 gives -56.
std::int8_t Int8(const rt::Any& any) { return static_cast<std::int8_t>(Int64(any)); }
std::int16_t Int16(const rt::Any& any) { return static_cast<std::int16_t>(Int64(any)); }
rt::Int32 Int32(const rt::Any& any) { return static_cast<std::int32_t>(Int64(any)); }
rt::Uint Uint(const rt::Any& any) { return Uint64(any); }
// -1 gives 255, the low eight bits of its wrapped 64-bit form.
std::uint8_t Uint8(const rt::Any& any) { return static_cast<std::uint8_t>(Uint64(any)); }
std::uint16_t Uint16(const rt::Any& any) { return static_cast<std::uint16_t>(Uint64(any)); }
rt::Uint32 Uint32(const rt::Any& any) { return static_cast<std::uint32_t>(Uint64(any)); }

}  // namespace yconv
