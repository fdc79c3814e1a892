/*
 * Reads number texts into integers and doubles and reports the outcome as a status. The signed and
 * floating readers take the sign off first and work on the magnitude; a double then goes through
 * the exact short path if it can, and through std::from_chars otherwise. Outputs are written on
 * success and on a range error, but left untouched on a syntax error. IsValidNumber stands apart:
 * it checks JSON's stricter grammar, which refuses texts the readers accept, such as "+1" or
 * "007".
 */
#include "internal/json/parse.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "internal/json/scanner.h"
#include "internal/rt/format.h"

namespace json::detail {

namespace {

ParseStatus ParseDigits(std::string_view s, std::uint64_t* out) {
  if (s.empty()) return ParseStatus::kSyntax;
  std::uint64_t v = 0;
  bool overflow = false;
  // The loop goes on after an overflow, because a bad character later in the text must win: twenty
  // nines followed by "x" is a syntax error, not a range error.
  for (char c : s) {
    if (!IsDigit(c)) return ParseStatus::kSyntax;
    const std::uint64_t d = static_cast<std::uint64_t>(c - '0');
    // Tests before multiplying, since the product itself could wrap. With v = 1844674407370955161,
    // d = 5 gives exactly the maximum and passes, while d = 6 lowers the quotient by one and is
    // caught.
    if (v > (std::numeric_limits<std::uint64_t>::max() - d) / 10) overflow = true;
    if (!overflow) v = v * 10 + d;
  }
  if (overflow) {
    *out = std::numeric_limits<std::uint64_t>::max();
    return ParseStatus::kRange;
  }
  *out = v;
  return ParseStatus::kOk;
}

// Whether a decimal text whose value is out of range is too large rather
// than too small, by the power of ten of its first significant digit.
bool TooLarge(std::string_view s) {
  // Positions count digits only, not the point: point is the number of digits before it, first the
  // index of the first nonzero digit.
  long digits = 0, point = -1, first = -1;
  std::size_t i = 0;
  for (; i < s.size() && (IsDigit(s[i]) || s[i] == '.'); ++i) {
    if (s[i] == '.') {
      point = digits;
      continue;
    }
    if (first < 0 && s[i] != '0') first = digits;
    ++digits;
  }
  // All digits are zero, so no exponent can make the value large.
  if (first < 0) return false;
  if (point < 0) point = digits;
  long exp = 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
    for (; i < s.size() && IsDigit(s[i]); ++i) {
      // Stops growing at six digits, which keeps exp from overflowing on an endless exponent and
      // is still far beyond a double's range.
      if (exp < 100000) exp = exp * 10 + (s[i] - '0');
    }
    if (neg) exp = -exp;
  }
  // For "0.001e400", point is 1 and first is 3, so the leading digit stands at 10^-3 and the sum
  // is 397: too large.
  return point - first - 1 + exp > 0;
}

// Indexed by the size of the scale, so the bounds of 22 in ParseShort must match the last entry.
constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The common short decimals, read exactly: up to 15 digits are a whole
// number a double holds, as is a power of ten up to 1e22, so one
// multiplication or division rounds correctly. False for other texts.
bool ParseShort(std::string_view s, double* out) {
  std::uint64_t mantissa = 0;
  int digits = 0, scale = 0;
  std::size_t i = 0;
  // Leading zeros count towards the 15 as well; that only sends a few more texts to the slower
  // path.
  const auto digit = [&](char c) {
    mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
    return ++digits <= 15;
  };
  for (; i < s.size() && IsDigit(s[i]); ++i) {
    if (!digit(s[i])) return false;
  }
  if (i == 0) return false;
  if (i < s.size() && s[i] == '.') {
    const std::size_t point = ++i;
    // Each fraction digit lowers the scale by one: "1.10" becomes 110 with scale -2, and 110 / 100
    // gives 1.1.
    for (; i < s.size() && IsDigit(s[i]); ++i, --scale) {
      if (!digit(s[i])) return false;
    }
    if (i == point) return false;
  }
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    bool negative = false;
    if (++i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    const std::size_t first = i;
    int exp = 0;
    // Reads at most three exponent digits, so exp cannot overflow; a fourth leaves i short of the
    // end and the text is declined below.
    for (; i < s.size() && IsDigit(s[i]) && i - first < 3; ++i) exp = exp * 10 + (s[i] - '0');
    if (i == first) return false;
    scale += negative ? -exp : exp;
  }
  if (i != s.size() || scale < -22 || scale > 22) return false;
  // Negative scales divide, because 0.1 and its powers are not exact in a double and multiplying
  // by them would round twice.
  const double m = static_cast<double>(mantissa);
  *out = scale < 0 ? m / kPow10[-scale] : m * kPow10[scale];
  return true;
}

// Reads straight into F, so that a 32-bit result is rounded once and not first to double and then
// to float.
template <class F>
ParseStatus ParseAs(std::string_view s, bool negative, double* out) {
  F v{};
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  // Checked before the range, so that "1e400x" is a syntax error.
  if (r.ptr != s.data() + s.size() || s.empty()) return ParseStatus::kSyntax;
  if (r.ec == std::errc::result_out_of_range) {
    // from_chars reports too large and too small alike. "1e400" becomes an infinity with kRange,
    // "1e-400" a zero with kOk, both keeping the sign.
    const bool large = TooLarge(s);
    const double magnitude = large ? std::numeric_limits<double>::infinity() : 0.0;
    *out = negative ? -magnitude : magnitude;
    return large ? ParseStatus::kRange : ParseStatus::kOk;
  }
  if (r.ec != std::errc()) return ParseStatus::kSyntax;
  *out = negative ? -static_cast<double>(v) : static_cast<double>(v);
  return ParseStatus::kOk;
}

}  // namespace

// No sign is taken off here, so "+1" and "-1" are syntax errors.
ParseStatus ParseUint64(std::string_view s, std::uint64_t* out) { return ParseDigits(s, out); }

ParseStatus ParseInt64(std::string_view s, std::int64_t* out) {
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  std::uint64_t u = 0;
  const ParseStatus st = ParseDigits(s, &u);
  if (st == ParseStatus::kSyntax) return st;
  // 2^63 is one more than the largest int64 but exactly the magnitude of the smallest, hence >=
  // for positive and > for negative values. The negation below is done unsigned, where 2^63 does
  // not overflow.
  constexpr std::uint64_t kLimit = std::uint64_t{1} << 63;
  if (st == ParseStatus::kRange || (!negative && u >= kLimit) || (negative && u > kLimit)) {
    *out = negative ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    return ParseStatus::kRange;
  }
  *out = negative ? static_cast<std::int64_t>(0 - u) : static_cast<std::int64_t>(u);
  return ParseStatus::kOk;
}

ParseStatus ParseFloat(std::string_view s, int bits, double* out) {
  // from_chars takes a minus of its own, so without the second sign check "+-1" would be read as
  // -1.
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  // The sign is taken off above, so that it is read once.
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) return ParseStatus::kSyntax;
  // Limited to 64 bits, since narrowing its double to float would round again. Negating afterwards
  // turns "-0" into a negative zero.
  if (bits == 64 && ParseShort(s, out)) {
    if (negative) *out = -*out;
    return ParseStatus::kOk;
  }
  return bits == 32 ? ParseAs<float>(s, negative, out) : ParseAs<double>(s, negative, out);
}

// Every status other than kRange reads as invalid syntax, so call this only after a failure.
rt::error NumError(std::string_view func, std::string_view s, ParseStatus status) {
  return rt::NewError("strconv." + std::string(func) + ": parsing " + rt::Quote(s) + ": " +
                      (status == ParseStatus::kRange ? "value out of range" : "invalid syntax"));
}

// Strips the integer, fraction and exponent in turn; whatever is left over makes the text invalid.
bool IsValidNumber(std::string_view s) {
  if (s.empty()) return false;
  if (s[0] == '-') {
    s.remove_prefix(1);
    if (s.empty()) return false;
  }
  // A leading zero is the whole integer part, so "012" leaves "12" and fails.
  if (s[0] == '0') {
    s.remove_prefix(1);
  } else if (s[0] >= '1' && s[0] <= '9') {
    s.remove_prefix(1);
    while (!s.empty() && IsDigit(s[0])) s.remove_prefix(1);
  } else {
    return false;
  }
  // A point needs a digit after it: "1." keeps its point and fails at the end.
  if (s.size() >= 2 && s[0] == '.' && IsDigit(s[1])) {
    s.remove_prefix(2);
    while (!s.empty() && IsDigit(s[0])) s.remove_prefix(1);
  }
  if (s.size() >= 2 && (s[0] == 'e' || s[0] == 'E')) {
    s.remove_prefix(1);
    if (s[0] == '+' || s[0] == '-') {
      s.remove_prefix(1);
      if (s.empty()) return false;
    }
    while (!s.empty() && IsDigit(s[0])) s.remove_prefix(1);
  }
  return s.empty();
}

}  // namespace json::detail
