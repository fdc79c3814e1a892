/*
 * Turns the text of a numeric or character constant into a NumberNode that carries each form the
 * value can take. ParseNumber picks the route from its two flags and a trailing i; other text is
 * tried as unsigned, then signed, and only then as a float. Float and complex results gain integer
 * forms when the value is whole and in range. The helpers report bad syntax and overflow alike as
 * an empty optional, and ParseNumber words the error.
 */
#include "internal/tmpl/number.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

#include "internal/rt/format.h"
#include "internal/tmpl/unquote.h"

namespace tmpl::detail {

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// Go's rule for _ in number literals: each one sits between two digits
// (a base prefix counts as a digit).
bool UnderscoreOk(std::string_view s) {
  // The kind of the last character: ^ at the start, 0 for a digit or base prefix, _ for an
  // underscore, ! for anything else. So 1_000 and 0x_1 pass, while _1, 1__0 and 1_.5 fail.
  char saw = '^';
  std::size_t i = 0;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) s.remove_prefix(1);
  bool hex = false;
  if (s.size() >= 2 && s[0] == '0' && (Lower(s[1]) == 'b' || Lower(s[1]) == 'o' || Lower(s[1]) == 'x')) {
    i = 2;
    saw = '0';
    hex = Lower(s[1]) == 'x';
  }
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if ((c >= '0' && c <= '9') || (hex && Lower(c) >= 'a' && Lower(c) <= 'f')) {
      saw = '0';
      continue;
    }
    if (c == '_') {
      if (saw != '0') return false;
      saw = '_';
      continue;
    }
    if (saw == '_') return false;
    saw = '!';
  }
  return saw != '_';
}

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (Lower(c) >= 'a' && Lower(c) <= 'z') return Lower(c) - 'a' + 10;
  return 99;
}

// strconv.ParseUint(s, 0, 64).
std::optional<std::uint64_t> ParseUint(std::string_view s) {
  const std::string_view whole = s;
  if (s.empty()) return std::nullopt;
  unsigned base = 10;
  if (s[0] == '0') {
    // A prefix needs a digit after it: a bare 0x falls to octal, where x is refused. A lone 0
    // leaves nothing to read and gives 0.
    if (s.size() >= 3 && Lower(s[1]) == 'x') base = 16, s.remove_prefix(2);
    else if (s.size() >= 3 && Lower(s[1]) == 'o') base = 8, s.remove_prefix(2);
    else if (s.size() >= 3 && Lower(s[1]) == 'b') base = 2, s.remove_prefix(2);
    else base = 8, s.remove_prefix(1);
  }
  std::uint64_t v = 0;
  bool underscores = false;
  for (char c : s) {
    if (c == '_') {
      underscores = true;
      continue;
    }
    const unsigned d = static_cast<unsigned>(DigitValue(c));
    if (d >= base) return std::nullopt;
    // Tested before multiplying, since unsigned arithmetic would wrap. In base 10 with v at
    // 1844674407370955161, a 5 still fits and gives UINT64_MAX, but for a 6 the quotient drops by
    // one and the digit is refused.
    if (v > (UINT64_MAX - d) / base) return std::nullopt;
    v = v * base + d;
  }
  if (underscores && !UnderscoreOk(whole)) return std::nullopt;
  return v;
}

// strconv.ParseInt(s, 0, 64).
std::optional<std::int64_t> ParseInt(std::string_view s) {
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  const std::optional<std::uint64_t> u = ParseUint(s);
  if (!u) return std::nullopt;
  // A minus allows one more, 2^63. Subtracting from 0 in unsigned arithmetic below then yields
  // INT64_MIN without a signed overflow.
  const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
  if (*u > limit) return std::nullopt;
  return negative ? static_cast<std::int64_t>(0 - *u) : static_cast<std::int64_t>(*u);
}

// The upper bound is exclusive because 2^63 is a double but not an int64. Casting a value out of
// range is undefined, so SetFromFloat asks here first.
bool FitsInt64(double f) { return f >= -9223372036854775808.0 && f < 9223372036854775808.0 && std::trunc(f) == f; }
bool FitsUint64(double f) { return f >= 0 && f < 18446744073709551616.0 && std::trunc(f) == f; }

void SetFromFloat(NumberNode& n) {
  if (!n.is_int && FitsInt64(n.float64)) {
    n.is_int = true;
    n.int64 = static_cast<std::int64_t>(n.float64);
  }
  if (!n.is_uint && FitsUint64(n.float64)) {
    n.is_uint = true;
    n.uint64 = static_cast<std::uint64_t>(n.float64);
  }
}

// A zero imaginary part makes the constant usable as a real one too: 0i ends up complex, float,
// int and uint.
void SimplifyComplex(NumberNode& n) {
  if (n.complex128.imag() != 0) return;
  n.is_float = true;
  n.float64 = n.complex128.real();
  SetFromFloat(n);
}

// "a+bi" or "a-bi", as fmt's scanning of a complex reads it.
std::optional<std::complex<double>> ParseComplex(std::string_view s) {
  // Looks from the right for the sign between the two parts, passing over exponent signs and
  // stopping before index 0, where a sign belongs to the real part. 1e+2-3e-4i splits into 1e+2
  // and -3e-4.
  for (std::size_t i = s.size(); i-- > 1;) {
    if ((s[i] != '+' && s[i] != '-') || Lower(s[i - 1]) == 'e' || Lower(s[i - 1]) == 'p') continue;
    const std::string_view imag = s.substr(i);
    if (imag.size() < 2 || imag.back() != 'i') return std::nullopt;
    const std::optional<double> re = ParseFloat(s.substr(0, i));
    const std::optional<double> im = ParseFloat(imag.substr(0, imag.size() - 1));
    if (!re || !im) return std::nullopt;
    return std::complex<double>(*re, *im);
  }
  return std::nullopt;
}

}  // namespace

// Checks the syntax by hand before calling strtod, which would also accept leading blanks, inf and
// nan, and knows nothing of underscores.
std::optional<double> ParseFloat(std::string_view s) {
  const std::string_view whole = s;
  std::string_view body = s;
  if (!body.empty() && (body[0] == '+' || body[0] == '-')) body.remove_prefix(1);
  const bool hex = body.size() >= 2 && body[0] == '0' && Lower(body[1]) == 'x';
  std::string_view digits = hex ? body.substr(2) : body;
  // Mantissa, then the exponent.
  bool saw_digit = false, saw_dot = false, saw_exp = false, underscores = false;
  std::size_t i = 0;
  for (; i < digits.size(); ++i) {
    const char c = digits[i];
    if (c == '_') {
      underscores = true;
    } else if (c == '.') {
      if (saw_dot) return std::nullopt;
      saw_dot = true;
    } else if ((c >= '0' && c <= '9') || (hex && DigitValue(c) < 16)) {
      saw_digit = true;
    } else {
      break;
    }
  }
  if (!saw_digit) return std::nullopt;
  if (i < digits.size()) {
    if (Lower(digits[i]) != (hex ? 'p' : 'e')) return std::nullopt;
    saw_exp = true;
    ++i;
    if (i < digits.size() && (digits[i] == '+' || digits[i] == '-')) ++i;
    bool exp_digit = false;
    for (; i < digits.size(); ++i) {
      if (digits[i] == '_') underscores = true;
      else if (digits[i] >= '0' && digits[i] <= '9') exp_digit = true;
      else return std::nullopt;
    }
    if (!exp_digit) return std::nullopt;
  }
  if (hex && !saw_exp) return std::nullopt;
  if (underscores && !UnderscoreOk(whole)) return std::nullopt;
  std::string clean;
  for (char c : whole)
    if (c != '_') clean += c;
  errno = 0;
  char* end = nullptr;
  const double f = std::strtod(clean.c_str(), &end);
  if (end != clean.c_str() + clean.size()) return std::nullopt;
  // Overflow comes back from strtod as infinity; underflow is not refused.
  if (std::isinf(f)) return std::nullopt;
  return f;
}

rt::Result<std::unique_ptr<NumberNode>> ParseNumber(Pos pos, std::string_view text, bool is_char, bool is_complex) {
  auto n = std::make_unique<NumberNode>(pos, std::string(text));
  if (is_char) {
    const UnquotedChar c = UnquoteChar(text.substr(1), text[0]);
    if (!c.ok) return {nullptr, rt::NewError("invalid syntax")};
    if (c.tail != "'") return {nullptr, rt::NewError(rt::Sprintf("malformed character constant: %s", text))};
    n->is_int = n->is_uint = n->is_float = true;
    n->int64 = c.value;
    n->uint64 = c.value;
    n->float64 = c.value;
    return {std::move(n), nullptr};
  }
  if (is_complex) {
    const std::optional<std::complex<double>> c = ParseComplex(text);
    if (!c) return {nullptr, rt::NewError("expected integer")};
    n->is_complex = true;
    n->complex128 = *c;
    SimplifyComplex(*n);
    return {std::move(n), nullptr};
  }
  // If the part before the i is no float, the parses below refuse the i as well, and the text ends
  // as illegal syntax.
  if (!text.empty() && text.back() == 'i') {
    if (const std::optional<double> f = ParseFloat(text.substr(0, text.size() - 1))) {
      n->is_complex = true;
      n->complex128 = std::complex<double>(0, *f);
      SimplifyComplex(*n);
      return {std::move(n), nullptr};
    }
  }
  const std::optional<std::uint64_t> u = ParseUint(text);
  if (u) {
    n->is_uint = true;
    n->uint64 = *u;
  }
  if (const std::optional<std::int64_t> i = ParseInt(text)) {
    n->is_int = true;
    n->int64 = *i;
    // ParseUint refuses a sign, so -0 and +0 get their unsigned form here, while +5 stays int and
    // float only.
    if (*i == 0) {
      n->is_uint = true;
      n->uint64 = 0;
    }
  }
  if (n->is_int) {
    n->is_float = true;
    n->float64 = static_cast<double>(n->int64);
  } else if (n->is_uint) {
    n->is_float = true;
    n->float64 = static_cast<double>(n->uint64);
  } else if (const std::optional<double> f = ParseFloat(text)) {
    // Without a point or exponent mark the text was meant as an integer that the parses above
    // refused, as 99999999999999999999 is for its size. 1e3 passes as a float and gains its
    // integer forms from SetFromFloat.
    if (text.find_first_of(".eEpP") == std::string_view::npos)
      return {nullptr, rt::NewError(rt::Sprintf("integer overflow: %q", text))};
    n->is_float = true;
    n->float64 = *f;
    SetFromFloat(*n);
  }
  if (!n->is_int && !n->is_uint && !n->is_float)
    return {nullptr, rt::NewError(rt::Sprintf("illegal number syntax: %q", text))};
  return {std::move(n), nullptr};
}

}  // namespace tmpl::detail
