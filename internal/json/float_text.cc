#include "internal/json/float_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <memory>

#include "internal/json/errors.h"

namespace json::detail {

namespace {

// The shortest digits that read back to f, in to_chars' exponent form
// "d.ddde-07"; returns the end of the text.
char* ShortestExponentForm(char* first, char* last, double f, int bits) {
  if (bits == 32) return std::to_chars(first, last, static_cast<float>(f), std::chars_format::scientific).ptr;
  return std::to_chars(first, last, f, std::chars_format::scientific).ptr;
}

// Rounds 0 <= x < 2^51 to the nearest integer, ties to even, as nearbyint
// does in the default rounding mode: x + 2^52 keeps no fraction bits.
double RoundSmall(double x) { return (x + 0x1p52) - 0x1p52; }

constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// The plain form of a float64 that a decimal of few digits reads back to,
// found without the general shortest-digits search: the fewest fraction
// digits k for which m = round(abs * 10^k) read back, m / 10^k, is abs.
// While abs * 10^k stays below 2^51 the error of that product is below a
// quarter, so m is the one k-digit decimal that can read back; beyond,
// false.
bool AppendShortPlain(std::string& out, double f, double abs) {
  for (int k = 0; k < 16 && abs * kPow10[k] < 0x1p51; ++k) {
    const double m = RoundSmall(abs * kPow10[k]);
    if (m / kPow10[k] != abs) continue;
    char digits[24];
    const auto r = std::to_chars(digits, digits + sizeof digits, static_cast<std::uint64_t>(m));
    const int n = static_cast<int>(r.ptr - digits);
    if (std::signbit(f)) out += '-';
    if (n <= k) {
      out += "0.";
      out.append(static_cast<std::size_t>(k - n), '0');
      out.append(digits, r.ptr);
    } else {
      out.append(digits, static_cast<std::size_t>(n - k));
      if (k > 0) {
        out += '.';
        out.append(digits + n - k, static_cast<std::size_t>(k));
      }
    }
    return true;
  }
  return false;
}

}  // namespace

rt::error AppendFloat(std::string& out, double f, int bits) {
  if (std::isnan(f)) return std::make_shared<UnsupportedValueError>("NaN");
  if (std::isinf(f)) return std::make_shared<UnsupportedValueError>(f > 0 ? "+Inf" : "-Inf");
  const double abs = std::fabs(f);
  bool exponent_form = false;
  if (abs != 0) {
    exponent_form = bits == 32 ? (static_cast<float>(abs) < 1e-6f || static_cast<float>(abs) >= 1e21f)
                               : (abs < 1e-6 || abs >= 1e21);
  }
  if (bits == 64 && !exponent_form && AppendShortPlain(out, f, abs)) return nullptr;
  char text[40];
  // Below 2^53 (2^24 for float32) the whole part is exact, so the plain
  // form's shortest digits are to_chars' own.
  if (!exponent_form && abs < (bits == 32 ? 0x1p24 : 0x1p53)) {
    const auto r = bits == 32 ? std::to_chars(text, text + sizeof text, static_cast<float>(f), std::chars_format::fixed)
                              : std::to_chars(text, text + sizeof text, f, std::chars_format::fixed);
    out.append(text, r.ptr);
    return nullptr;
  }
  char* end = ShortestExponentForm(text, text + sizeof text, f, bits);
  if (exponent_form) {
    // "e-07" is written "e-7".
    if (end[-4] == 'e' && end[-3] == '-' && end[-2] == '0') {
      end[-2] = end[-1];
      --end;
    }
    out.append(text, end);
    return nullptr;
  }
  // The plain form of the same digits: "-d.ddd" and the exponent e, placed
  // at their decimal point.
  const char* p = text;
  if (*p == '-') out += *p++;
  char digits[20];
  int n = 0;
  for (; *p != 'e'; ++p) {
    if (*p != '.') digits[n++] = *p;
  }
  int e = 0;
  std::from_chars(p + 1 + (p[1] == '+'), end, e);
  const int point = e + 1;  // digits before the decimal point
  if (point <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out.append(digits, static_cast<std::size_t>(n));
  } else if (point >= n) {
    out.append(digits, static_cast<std::size_t>(n));
    out.append(static_cast<std::size_t>(point - n), '0');
  } else {
    out.append(digits, static_cast<std::size_t>(point));
    out += '.';
    out.append(digits + point, static_cast<std::size_t>(n - point));
  }
  return nullptr;
}

}  // namespace json::detail
