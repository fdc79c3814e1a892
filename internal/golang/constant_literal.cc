/*
 * Turns the text of one Go literal into an exact constant, using GMP integers and rationals so
 * that nothing is rounded here. LiteralValue picks the route by form: integers go to
 * IntegerLiteral, floats to FloatValue, imaginary literals to either of these or straight to
 * Digits, and quoted text to rt::Unquote. The parsing helpers take the literal beside the piece
 * they read, so that an error can quote more than that piece. Bad input ends in a ConstError, and
 * no state is kept between calls.
 */
#include "internal/golang/constant_literal.h"

#include <optional>
#include <string>
#include <utility>

#include "internal/rt/tag.h"

#include "internal/rt/utf8.h"

namespace golang {

namespace {

// Exponents beyond these would need rationals of more than about 4096
// bits, which go/constant no longer keeps exactly.
constexpr long kMaxDecimalExponent = 1233;
// The two limits match in size: 10^1233 is just below 2^4096.
constexpr long kMaxBinaryExponent = 4096;

[[noreturn]] void Malformed(std::string_view text) { throw ConstError("malformed literal " + std::string(text)); }

// The 99 is above every base used here, so a caller's single test against the base rejects both
// foreign characters and digits too large for it.
int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

// GMP knows no digit separators, so they must go before parsing: "1_000" becomes "1000".
std::string WithoutUnderscores(std::string_view text) {
  std::string s;
  s.reserve(text.size());
  for (char c : text)
    if (c != '_') s += c;
  return s;
}

// The digits of s in base as an integer; counts the digits read.
mpz_class Digits(std::string_view s, int base, std::string_view literal) {
  if (s.empty()) Malformed(literal);
  mpz_class n;
  // mpz_set_str needs a terminated string, which a view does not promise, hence the copy. It
  // returns nonzero when the text is no number in that base.
  if (mpz_set_str(n.get_mpz_t(), std::string(s).c_str(), base) != 0) Malformed(literal);
  return n;
}

ConstValue IntegerLiteral(std::string_view literal) {
  std::string s = WithoutUnderscores(literal);
  int base = 10;
  std::string_view digits = s;
  if (s.size() > 1 && s[0] == '0') {
    // Setting bit 0x20 lowers an ASCII letter and leaves a digit as it is, so 0X and 0x take the
    // same branch.
    char p = static_cast<char>(s[1] | 0x20);
    // A leading 0 without a letter means octal: "0755" is read as "755" in base 8, which is 493. A
    // lone "0" never gets here and stays decimal.
    if (p == 'x') base = 16, digits.remove_prefix(2);
    else if (p == 'o') base = 8, digits.remove_prefix(2);
    else if (p == 'b') base = 2, digits.remove_prefix(2);
    else base = 8, digits.remove_prefix(1);
  }
  // Stricter than mpz_set_str, which would also accept white space and a minus sign. "089" fails
  // here because 8 is no octal digit; a bare "0x" passes the loop and fails in Digits as empty.
  for (char c : digits)
    if (DigitValue(c) >= base) Malformed(literal);
  return ConstValue::Int(Digits(digits, base, literal));
}

long Exponent(std::string_view s, std::string_view literal, long limit) {
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) Malformed(literal);
  long e = 0;
  for (char c : s) {
    if (c < '0' || c > '9') Malformed(literal);
    e = e * 10 + (c - '0');
    // Checking after each digit keeps e at or below limit before the next multiplication, so a
    // long run of digits cannot overflow the long.
    if (e > limit) throw ConstError("literal " + std::string(literal) + " is too large");
  }
  return negative ? -e : e;
}

mpq_class Power(unsigned long base, long e) {
  mpz_class p;
  // GMP takes only unsigned exponents, so the magnitude is raised first and then inverted if
  // needed: Power(10, -2) is 1/100.
  mpz_ui_pow_ui(p.get_mpz_t(), base, static_cast<unsigned long>(e < 0 ? -e : e));
  mpq_class r = e < 0 ? mpq_class(mpz_class(1), p) : mpq_class(p);
  r.canonicalize();
  return r;
}

// Reads the mantissa as one integer without its point, then scales it by the exponent less the
// fraction digits. "1.25e3" gives 125 with two fraction digits, so 125 * 10^(3-2) = 1250.
mpq_class FloatValue(std::string_view literal) {
  std::string s = WithoutUnderscores(literal);
  const bool hex = s.size() > 1 && s[0] == '0' && (s[1] | 0x20) == 'x';
  std::string_view body = s;
  if (hex) body.remove_prefix(2);
  std::string_view mantissa = body;
  long exponent = 0;
  // In hexadecimal, e is a digit, so only p can start the exponent.
  std::size_t at = body.find_first_of(hex ? "pP" : "eE");
  if (at != std::string_view::npos) {
    mantissa = body.substr(0, at);
    exponent = Exponent(body.substr(at + 1), literal, hex ? kMaxBinaryExponent : kMaxDecimalExponent);
  } else if (hex) {
    Malformed(literal);  // a hexadecimal mantissa needs its p exponent
  }
  const int base = hex ? 16 : 10;
  std::string digits;
  long fraction_digits = 0;
  bool point = false;
  for (char c : mantissa) {
    if (c == '.') {
      if (point) Malformed(literal);
      point = true;
      continue;
    }
    if (DigitValue(c) >= base) Malformed(literal);
    digits += c;
    if (point) ++fraction_digits;
  }
  if (digits.empty()) Malformed(literal);
  mpq_class q(Digits(digits, base, literal));
  if (hex) {
    // Each hexadecimal fraction digit is worth four bits: "0x1.8p1" gives 24 * 2^(1-4) = 3.
    q *= Power(2, exponent - 4 * fraction_digits);
  } else {
    long e = exponent - fraction_digits;
    // Exponent has limited only the written exponent; fraction digits can still push the sum out
    // of range. "0.001e-1232" ends at -1235 and is refused.
    if (e > kMaxDecimalExponent || e < -kMaxDecimalExponent) throw ConstError("literal " + std::string(literal) + " is too large");
    q *= Power(10, e);
  }
  q.canonicalize();
  return q;
}

}  // namespace

std::string UnquoteString(std::string_view text) {
  // The length test keeps a lone quote from counting as both the opening and the closing one.
  if (text.size() < 2 || text.front() != text.back()) Malformed(text);
  if (text.front() == '`') {
    std::string out;
    // Go drops carriage returns from raw strings, so their value does not depend on the file's
    // line endings.
    for (char c : text.substr(1, text.size() - 2))
      if (c != '\r') out += c;
    return out;
  }
  if (text.front() != '"') Malformed(text);
  std::optional<std::string> s = rt::Unquote(text);
  if (!s) Malformed(text);
  return std::move(*s);
}

Operand LiteralValue(LiteralForm form, std::string_view text) {
  switch (form) {
    case LiteralForm::Int:
      return Operand{UntypedType(BasicKind::UntypedInt), IntegerLiteral(text)};
    case LiteralForm::Float:
      return Operand{UntypedType(BasicKind::UntypedFloat), ConstValue::Float(FloatValue(text))};
    case LiteralForm::Imag: {
      if (text.empty() || text.back() != 'i') Malformed(text);
      std::string_view body = text.substr(0, text.size() - 1);
      // An imaginary literal's digits are decimal even with a leading 0,
      // unless a base prefix says otherwise.
      bool prefixed = body.size() > 1 && body[0] == '0' && std::string_view("xXoObB").find(body[1]) != std::string_view::npos;
      const bool hex = prefixed && (body[1] | 0x20) == 'x';
      mpq_class im;
      // A point or p makes a 0x literal a float, while 0b and 0o literals are integers: "0x10i" is
      // 16i, "0x1p-2i" is 1/4 i.
      if (prefixed && (!hex || body.find_first_of(".pP") == std::string_view::npos))
        im = mpq_class(IntegerLiteral(body).integer);
      else if (!prefixed && body.find_first_of(".eE") == std::string_view::npos)
        im = mpq_class(Digits(WithoutUnderscores(body), 10, text));
      else
        im = FloatValue(body);
      return Operand{UntypedType(BasicKind::UntypedComplex), ConstValue::Complex(0, im)};
    }
    case LiteralForm::Char: {
      if (text.size() < 3 || text.front() != '\'' || text.back() != '\'') Malformed(text);
      std::string_view body = text.substr(1, text.size() - 2);
      // The rune's escapes are a string's, with \' instead of \".
      if (body == "\\\"") Malformed(text);
      // The two quote characters are settled before the body is wrapped in double quotes, where a
      // bare one would end the string early.
      std::optional<std::string> s = body == "\\'" ? std::optional<std::string>("'")
                                     : body == "\""   ? std::optional<std::string>("\"")
                                                      : rt::Unquote("\"" + std::string(body) + "\"");
      if (!s || s->empty()) Malformed(text);
      unsigned long code;
      if (s->size() == 1) {
        code = static_cast<unsigned char>((*s)[0]);  // ASCII, or the byte of \x and octal escapes
      } else {
        rt::DecodedRune r = rt::DecodeRune(*s);
        // One rune must use up the whole text, so 'ab' fails: its first rune has width 1 but the
        // string has size 2.
        if (r.width != s->size()) Malformed(text);
        code = r.value;
      }
      return Operand{UntypedType(BasicKind::UntypedRune), ConstValue::Int(mpz_class(code))};
    }
    case LiteralForm::String:
      return Operand{UntypedType(BasicKind::UntypedString), ConstValue::String(UnquoteString(text))};
  }
  Malformed(text);
}

}  // namespace golang
