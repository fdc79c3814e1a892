/*
 * Reads and writes number texts by Go's rules on top of from_chars and to_chars, and converts
 * floats to 64-bit integers with a defined result for every input. ParseInt strips the sign and
 * leaves the digits to ParseUint. ParseFloat tries a plain decimal first, then handles signs,
 * infinities, NaN and hexadecimal itself, and passes out-of-range texts to strtod. Nothing is
 * shared between calls.
 */
#include "util/yconv/numbers.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <system_error>


namespace yconv::detail {
namespace {

// Only a is folded, so b must already be lower case: "INF" matches "inf", but "inf" would not
// match "INF".
bool EqualFoldAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != b[i]) return false;
  }
  return true;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// from_chars over the whole text; range errors are told apart from syntax
// errors so that the caller can give the infinity strconv gives.
enum class Parsed { kOk, kSyntax, kRange };
Parsed FromChars(std::string_view s, std::chars_format fmt, double& out) {
  const char* end = s.data() + s.size();
  auto [ptr, ec] = std::from_chars(s.data(), end, out, fmt);
  // Leftover text is tested before the range, so "1e400x" is a syntax error and not an infinity.
  if (ptr != end || ec == std::errc::invalid_argument) return Parsed::kSyntax;
  return ec == std::errc::result_out_of_range ? Parsed::kRange : Parsed::kOk;
}

// The value of a text that from_chars found beyond the range: an overflow
// is an infinity, an underflow rounds to zero or a subnormal, as strconv
// rounds it (strtod rounds the same way).
double OutOfRange(std::string_view prefix, std::string_view digits) {
  // The copy gives strtod the terminating zero a string_view lacks, and the prefix restores the
  // sign: "-" and "1e400" give negative infinity.
  const std::string text = std::string(prefix) + std::string(digits);
  return std::strtod(text.c_str(), nullptr);
}

}  // namespace

// Every base but 10 is read as 16, without a "0x" prefix. No sign is accepted, since from_chars
// takes none for unsigned types. After a false result out may already be changed: "12x" stores 12
// and then fails on the rest.
bool ParseUint(std::string_view s, int base, std::uint64_t& out) {
  if (s.empty()) return false;
  const char* end = s.data() + s.size();
  // The base as a constant lets from_chars take its decimal fast path.
  auto [ptr, ec] = base == 10 ? std::from_chars(s.data(), end, out, 10) : std::from_chars(s.data(), end, out, 16);
  return ec == std::errc() && ptr == end;
}

bool ParseInt(std::string_view s, int base, std::int64_t& out) {
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  std::uint64_t u = 0;
  if (s.empty() || s[0] == '+' || s[0] == '-' || !ParseUint(s, base, u)) return false;
  // The magnitude 2^63 fits only with a minus sign. The subtraction is done unsigned, where it
  // wraps: 5 becomes 2^64 - 5, whose bits are those of -5.
  constexpr std::uint64_t kLimit = std::uint64_t{1} << 63;
  if (negative) {
    if (u > kLimit) return false;
    out = static_cast<std::int64_t>(0 - u);
  } else {
    if (u >= kLimit) return false;
    out = static_cast<std::int64_t>(u);
  }
  return true;
}

double ParseFloat(std::string_view s) {
  if (s.empty()) return 0;
  // Failure here is not final: "0x1p-2" stops after the "0" and "1e400" is out of range, and both
  // go on to the slower steps below.
  if (IsDigit(s[0])) {
    // The common case: a plain decimal number.
    double v = 0;
    const char* end = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(s.data(), end, v);
    if (ec == std::errc() && ptr == end) return v;
  }
  const std::string_view whole = s;
  double sign = 1;
  bool has_sign = false;
  if (s[0] == '+' || s[0] == '-') {
    sign = s[0] == '-' ? -1 : 1;
    has_sign = true;
    s.remove_prefix(1);
  }
  if (s.empty()) return 0;
  const char first = s[0];
  if (first == 'i' || first == 'I') {
    return EqualFoldAscii(s, "inf") || EqualFoldAscii(s, "infinity") ? sign * std::numeric_limits<double>::infinity()
                                                                     : 0;
  }
  if (first == 'n' || first == 'N') {
    // from_chars would also take forms such as "nan(1)", so the whole word is compared. A signed
    // NaN is a syntax error and gives 0.
    return !has_sign && EqualFoldAscii(s, "nan") ? std::numeric_limits<double>::quiet_NaN() : 0;
  }
  double v = 0;
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    // Go's hexadecimal floats need the binary exponent.
    const std::string_view mantissa = s.substr(2);
    // from_chars would accept a mantissa with no exponent or with a minus sign of its own, so
    // "0x1" and "0x-1p0" are turned away first. The mantissa has at least one character because
    // the size is above 2.
    if (mantissa.find_first_of("pP") == std::string_view::npos || mantissa[0] == '-' || mantissa[0] == '+') return 0;
    switch (FromChars(mantissa, std::chars_format::hex, v)) {
      case Parsed::kOk:
        return sign * v;
      case Parsed::kRange:
        // Here s still starts with "0x", which from_chars must not see but strtod needs to read
        // the digits as hexadecimal.
        return OutOfRange(whole.substr(0, whole.size() - s.size()), s);
      case Parsed::kSyntax:
        return 0;
    }
  }
  // The sign is already gone, so this keeps from_chars from taking a second one: "--1" gives 0.
  if (!IsDigit(first) && first != '.') return 0;
  switch (FromChars(s, std::chars_format::general, v)) {
    case Parsed::kOk:
      return sign * v;
    case Parsed::kRange:
      return OutOfRange(whole.substr(0, whole.size() - s.size()), s);
    case Parsed::kSyntax:
      break;
  }
  return 0;
}

// The limits come before the cast because casting a NaN or an out-of-range double is undefined.
// The upper test uses 2^63, which a double holds exactly, unlike the largest int64.
std::int64_t FloatToInt64(double f) {
  if (std::isnan(f)) return 0;
  if (f >= 0x1p63) return std::numeric_limits<std::int64_t>::max();
  if (f < -0x1p63) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(f);
}

std::uint64_t FloatToUint64(double f) {
  if (std::isnan(f)) return 0;
  if (f < 0x1p63) return static_cast<std::uint64_t>(FloatToInt64(f));
  if (f >= 0x1p64) return std::numeric_limits<std::uint64_t>::max();
  // The part above 2^63 is converted as a signed value and the top bit added back: 1.5 * 2^63
  // leaves 2^62, and the result is 3 * 2^62.
  return static_cast<std::uint64_t>(static_cast<std::int64_t>(f - 0x1p63)) | (std::uint64_t{1} << 63);
}

std::string FormatFloat(double f, int bit_size) {
  if (std::isnan(f)) return "NaN";
  if (std::isinf(f)) return f > 0 ? "+Inf" : "-Inf";
  // Positional and shortest: up to 309 integer digits for a float64.
  char buf[352];
  // A 32-bit value is narrowed first, so that 0.1f prints as "0.1" and not with the digits of its
  // double. Small values are the longest: 5e-324 takes 326 characters, which the buffer holds, so
  // ec is not read.
  auto [end, ec] = bit_size == 32 ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(f), std::chars_format::fixed)
                                  : std::to_chars(buf, buf + sizeof buf, f, std::chars_format::fixed);
  return std::string(buf, end);
}

std::string FormatInt(std::int64_t i) {
  // The longest text, that of the smallest int64, has 20 characters.
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, i);
  return std::string(buf, end);
}

std::string FormatUint(std::uint64_t u) {
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, u);
  return std::string(buf, end);
}

}  // namespace yconv::detail
