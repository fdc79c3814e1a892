/*
 * Decides which type a plain YAML scalar has. ResolvePlain tries null, the truth words, integers
 * and floats in turn and falls back to text. ParseInteger and ParseFloat return false for text
 * that is not theirs, and what they left in out then does not count.
 */
#include "encoding/yyaml/core_schema.h"

#include <re2/re2.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "internal/rt/scalar.h"

namespace yyaml::detail {
namespace {

// The result is an int64 where it fits, then a uint64 up to 2^64 - 1, then a float64. Octal and
// hexadecimal take no sign, and leading zeros do not mean octal: 010 is 10.
bool ParseInteger(std::string_view text, rt::Any* out) {
  static const RE2 decimal(R"([-+]?[0-9]+)"), octal(R"(0o[0-7]+)"), hex(R"(0x[0-9a-fA-F]+)");
  int base = 10;
  std::string_view digits = text;
  if (RE2::FullMatch(text, octal)) {
    base = 8;
    digits.remove_prefix(2);
  } else if (RE2::FullMatch(text, hex)) {
    base = 16;
    digits.remove_prefix(2);
  } else if (!RE2::FullMatch(text, decimal)) {
    return false;
  }
  const bool negative = digits.front() == '-';
  if (digits.front() == '+' || negative) digits.remove_prefix(1);
  std::uint64_t magnitude = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, base);
  if (ec == std::errc() && end == digits.data() + digits.size()) {
    constexpr std::uint64_t kMaxInt = std::numeric_limits<std::int64_t>::max();
    if (!negative && magnitude <= kMaxInt) {
      *out = rt::Int(static_cast<std::int64_t>(magnitude));
      return true;
    }
    // The negative side reaches one further: for -9223372036854775808 the magnitude is 2^63, one
    // above kMaxInt, and 0 - magnitude wraps to the right bits without signed overflow.
    if (negative && magnitude <= kMaxInt + 1) {
      *out = rt::Int(static_cast<std::int64_t>(0 - magnitude));
      return true;
    }
    if (!negative) {
      *out = magnitude;
      return true;
    }
  }
  // Beyond 64 bits: the nearest float64.
  *out = std::strtod(std::string(text).c_str(), nullptr);
  // Octal and hexadecimal beyond 64 bits are refused here; they match no float pattern either and
  // so stay text.
  return base == 10;
}

bool ParseFloat(std::string_view text, rt::Any* out) {
  // Takes 1., .5 and 1e3, but not a lone point, as digits are needed on one side.
  static const RE2 number(R"([-+]?(\.[0-9]+|[0-9]+(\.[0-9]*)?)([eE][-+]?[0-9]+)?)");
  static const RE2 infinity(R"([-+]?\.(inf|Inf|INF))"), nan(R"(\.(nan|NaN|NAN))");
  if (RE2::FullMatch(text, number)) {
    *out = std::strtod(std::string(text).c_str(), nullptr);
    return true;
  }
  if (RE2::FullMatch(text, infinity)) {
    *out = text.front() == '-' ? -HUGE_VAL : HUGE_VAL;
    return true;
  }
  if (RE2::FullMatch(text, nan)) {
    *out = std::numeric_limits<double>::quiet_NaN();
    return true;
  }
  return false;
}

}  // namespace

rt::Any ResolvePlain(std::string_view text) {
  if (text.empty() || text == "~" || text == "null" || text == "Null" || text == "NULL") return rt::Any();
  if (text == "true" || text == "True" || text == "TRUE") return true;
  if (text == "false" || text == "False" || text == "FALSE") return false;
  rt::Any number;
  // Integers go first because the float pattern also matches bare digits, and 12 would become a
  // float64.
  if (ParseInteger(text, &number) || ParseFloat(text, &number)) return number;
  return std::string(text);
}

}  // namespace yyaml::detail
