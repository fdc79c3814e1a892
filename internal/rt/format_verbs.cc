// Scalars, texts and addresses under a verb, with the flags, width and
// precision of the verb.
#include <algorithm>
#include <cstdint>

#include "internal/rt/format_internal.h"
#include "internal/rt/format_printer.h"

namespace rt::detail {

namespace {

// Index 16 of each table holds the x of the 0x prefix, so the table a caller passes settles the
// case of digits and prefix together.
constexpr const char* kLowerDigits = "0123456789abcdefx";
constexpr const char* kUpperDigits = "0123456789ABCDEFX";

// The digits of u in Base, written backwards before end; the start is
// returned. A constant base makes the divisions cheap.
template <std::uint64_t Base>
char* WriteDigits(char* end, std::uint64_t u, const char* digits) {
  char* p = end;
  // The test comes after the first digit, so 0 still yields "0". The caller must leave enough room
  // before end: base 2 can need 64 characters.
  do {
    *--p = digits[u % Base];
    u /= Base;
  } while (u != 0);
  return p;
}

}  // namespace

void Printer::FmtBool(bool b, char32_t verb, const Value& v) {
  if (verb == 't' || verb == 'v') {
    Pad(b ? "true" : "false");
  } else {
    BadVerb(verb, v);
  }
}

// u carries the bits of the integer; is_signed tells FmtIntegerText to read them as two's
// complement. The character verbs c, q and U ignore is_signed and take u as it stands.
void Printer::FmtInteger(std::uint64_t u, bool is_signed, char32_t verb, const Value& v) {
  switch (verb) {
    case 'v':
      if (f_.sharp_v && !is_signed) {
        Fmt0x64(u, true);
      } else {
        FmtIntegerText(u, 10, is_signed, verb, kLowerDigits);
      }
      return;
    case 'd': FmtIntegerText(u, 10, is_signed, verb, kLowerDigits); return;
    case 'b': FmtIntegerText(u, 2, is_signed, verb, kLowerDigits); return;
    case 'o': case 'O': FmtIntegerText(u, 8, is_signed, verb, kLowerDigits); return;
    case 'x': FmtIntegerText(u, 16, is_signed, verb, kLowerDigits); return;
    case 'X': FmtIntegerText(u, 16, is_signed, verb, kUpperDigits); return;
    case 'c': FmtC(u); return;
    case 'q': FmtQc(u); return;
    case 'U': FmtUnicode(u); return;
    default: BadVerb(verb, v); return;
  }
}

// The last argument is the precision used when the verb gives none: 6 digits for e, E, f and F,
// while -1 marks that no count was set. FmtFloatText replaces it when a precision is present.
void Printer::FmtFloat(double f, int size, char32_t verb, const Value& v) {
  switch (verb) {
    case 'v': FmtFloatText(f, size, 'g', -1); return;
    case 'b': case 'g': case 'G': case 'x': case 'X': FmtFloatText(f, size, static_cast<char>(verb), -1); return;
    case 'e': case 'E': case 'f': FmtFloatText(f, size, static_cast<char>(verb), 6); return;
    case 'F': FmtFloatText(f, size, 'f', 6); return;
    default: BadVerb(verb, v); return;
  }
}

void Printer::FmtComplex(std::complex<double> c, int size, char32_t verb, const Value& v) {
  switch (verb) {
    case 'v': case 'b': case 'g': case 'G': case 'x': case 'X': case 'e': case 'E': case 'f': case 'F': {
      const bool plus = f_.plus;
      buf_ += '(';
      // Width and precision stay in force for each part, so both are padded separately inside the
      // parentheses, and size covers the two halves together.
      FmtFloat(c.real(), size / 2, verb, v);
      f_.plus = true;  // the imaginary part always has a sign
      FmtFloat(c.imag(), size / 2, verb, v);
      buf_ += "i)";
      f_.plus = plus;
      return;
    }
    default: BadVerb(verb, v); return;
  }
}

// False means that the verb does not suit a text and that nothing has been written, which leaves
// the report to the caller.
bool Printer::FmtString(std::string_view s, char32_t verb) {
  switch (verb) {
    case 'v':
      if (f_.sharp_v) {
        FmtQ(s);
      } else {
        FmtS(s);
      }
      return true;
    case 's': FmtS(s); return true;
    case 'x': FmtSbx(s, kLowerDigits); return true;
    case 'X': FmtSbx(s, kUpperDigits); return true;
    case 'q': FmtQ(s); return true;
    default: return false;
  }
}

void Printer::FmtBytes(std::string_view b, bool is_nil, char32_t verb, std::string_view type_name, const Value& v) {
  switch (verb) {
    case 'v': case 'd':
      if (f_.sharp_v) {
        buf_ += type_name;
        // Only this form tells a nil slice from an empty one: "(nil)" against "{}". The plain form
        // below prints "[]" for both.
        if (is_nil) {
          buf_ += "(nil)";
          return;
        }
        buf_ += '{';
        for (std::size_t i = 0; i < b.size(); ++i) {
          if (i > 0) buf_ += ", ";
          // The cast to unsigned char matters where char is signed: byte 0xff would otherwise
          // widen to sixteen f digits.
          Fmt0x64(static_cast<unsigned char>(b[i]), true);
        }
        buf_ += '}';
      } else {
        buf_ += '[';
        for (std::size_t i = 0; i < b.size(); ++i) {
          if (i > 0) buf_ += ' ';
          // Width and flags apply to each element, not to the list: "%3d" of the bytes 1 and 2
          // gives "[  1   2]".
          FmtIntegerText(static_cast<unsigned char>(b[i]), 10, false, verb, kLowerDigits);
        }
        buf_ += ']';
      }
      return;
    case 's': FmtS(b); return;
    case 'x': FmtSbx(b, kLowerDigits); return;
    case 'X': FmtSbx(b, kUpperDigits); return;
    case 'q': FmtQ(b); return;
    default: PrintValue(v, verb, 0); return;
  }
}

void Printer::FmtPointer(const Value& v, char32_t verb) {
  std::uintptr_t u = 0;
  switch (v.kind()) {
    case Kind::Ptr: case Kind::Map: case Kind::Slice: u = reinterpret_cast<std::uintptr_t>(v.Pointer()); break;
    // A nil func leaves u at 0, which selects the nil forms under 'v' below.
    case Kind::Func: u = v.IsNil() ? 0 : reinterpret_cast<std::uintptr_t>(v.addr()); break;
    default: BadVerb(verb, v); return;
  }
  switch (verb) {
    case 'v':
      if (f_.sharp_v) {
        buf_ += '(';
        buf_ += v.type()->name;
        buf_ += ")(";
        if (u == 0) {
          buf_ += "nil";
        } else {
          Fmt0x64(u, true);
        }
        buf_ += ')';
      } else if (u == 0) {
        Pad("<nil>");
      } else {
        // Here '#' works the other way round from the integer verbs: the 0x is there by default
        // and '#' removes it.
        Fmt0x64(u, !f_.sharp);
      }
      return;
    case 'p': Fmt0x64(u, !f_.sharp); return;
    case 'b': case 'o': case 'd': case 'x': case 'X': FmtInteger(u, false, verb, v); return;
    default: BadVerb(verb, v); return;
  }
}

void Printer::WritePadding(int n) {
  // Callers pass the plain difference of width and length; the test keeps a negative one from
  // turning into a huge size_t.
  if (n > 0) buf_.append(static_cast<std::size_t>(n), f_.zero ? '0' : ' ');
}

void Printer::Pad(std::string_view s) {
  if (!f_.wid_present || wid_ == 0) {
    buf_ += s;
    return;
  }
  // The width counts characters, not bytes, so texts beyond ASCII still line up. A text longer
  // than the width is written whole.
  const int width = wid_ - static_cast<int>(RuneCount(s));
  if (f_.minus) {
    buf_ += s;
    WritePadding(width);
  } else {
    WritePadding(width);
    buf_ += s;
  }
}

// Pads what has been appended to buf_ since start, so that callers can write straight into the
// buffer and measure afterwards. start is an offset and stays valid when the buffer grows; padding
// on the left shifts the text already written.
void Printer::PadFrom(std::size_t start) {
  if (!f_.wid_present || wid_ == 0) return;
  const int width = wid_ - static_cast<int>(RuneCount(buf_.view(start)));
  if (width <= 0) return;
  const char pad = f_.zero ? '0' : ' ';
  if (f_.minus) {
    buf_.append(static_cast<std::size_t>(width), pad);
  } else {
    buf_.insert(start, static_cast<std::size_t>(width), pad);
  }
}

// The precision of a text counts characters.
std::string_view Printer::Truncate(std::string_view s) const {
  if (!f_.prec_present) return s;
  int n = prec_;
  // Stepping by decoded widths never cuts a character in two: with precision 2, "héllo" stops at
  // byte 3 and gives "hé". Precision 0 gives an empty view.
  for (std::size_t i = 0; i < s.size(); i += DecodeRune(s.substr(i)).width) {
    if (--n < 0) return s.substr(0, i);
  }
  return s;
}

void Printer::FmtQ(std::string_view s) {
  // Cutting comes before quoting, so the precision counts characters of the source, while the
  // width applied by PadFrom also counts quotes and escapes.
  s = Truncate(s);
  const std::size_t start = buf_.size();
  if (f_.sharp && CanBackquote(s)) {
    buf_ += '`';
    buf_ += s;
    buf_ += '`';
  } else {
    AppendQuoted(buf_, s, f_.plus);
  }
  PadFrom(start);
}

// Hexadecimal bytes: "%x", "% x" (blank between bytes), "%#x" (one 0x),
// "% #x" (0x before each byte); the precision limits the bytes.
void Printer::FmtSbx(std::string_view s, const char* digits) {
  std::size_t length = s.size();
  if (f_.prec_present && static_cast<std::size_t>(prec_) < length) length = static_cast<std::size_t>(prec_);
  // Without bytes there is no 0x either, only the padding. Returning here also keeps length - 1
  // below from wrapping around.
  if (length == 0) {
    if (f_.wid_present) WritePadding(wid_);
    return;
  }
  // The width is worked out beforehand so that left padding can be written first. Three bytes
  // under "% #x" take 6 digits, doubled to 12 for the 0x of each byte, plus 2 blanks: 14.
  std::size_t width = 2 * length;
  if (f_.space) {
    if (f_.sharp) width *= 2;
    width += length - 1;
  } else if (f_.sharp) {
    width += 2;
  }
  const int padding = f_.wid_present ? wid_ - static_cast<int>(width) : 0;
  if (!f_.minus) WritePadding(padding);
  if (f_.sharp) {
    buf_ += '0';
    buf_ += digits[16];
  }
  for (std::size_t i = 0; i < length; ++i) {
    if (f_.space && i > 0) {
      buf_ += ' ';
      if (f_.sharp) {
        buf_ += '0';
        buf_ += digits[16];
      }
    }
    const auto c = static_cast<unsigned char>(s[i]);
    buf_ += digits[c >> 4];
    buf_ += digits[c & 0xF];
  }
  if (f_.minus) WritePadding(padding);
}

void Printer::FmtIntegerText(std::uint64_t u, int base, bool is_signed, char32_t verb, const char* digits) {
  const bool negative = is_signed && static_cast<std::int64_t>(u) < 0;
  // Negating the unsigned value avoids signed overflow: for the smallest int64, 0 - u is 2^63, its
  // correct magnitude.
  if (negative) u = 0 - u;

  // Leading zeros come from the precision, or else from the '0' flag and
  // the width; with both, the width pads with blanks.
  int prec = 0;
  if (f_.prec_present) {
    prec = prec_;
    if (prec == 0 && u == 0) {  // "%.0d" of 0 prints only the padding
      // WritePadding follows the '0' flag, so the flag is off for this call to get blanks, then
      // put back for later output.
      const bool zero = f_.zero;
      f_.zero = false;
      WritePadding(wid_);
      f_.zero = zero;
      return;
    }
  } else if (f_.zero && f_.wid_present) {
    prec = wid_;
    // "%06d" of -42 asks for 5 digits, which adds 3 zeros and gives "-00042". A base prefix gets
    // no such room: "%#06x" of 255 gives "0x0000ff", eight characters.
    if (negative || f_.plus || f_.space) --prec;  // room for the sign
  }

  // 64 characters hold the longest case, a full 64-bit value in base 2. Sign, prefix and leading
  // zeros go directly to buf_.
  char text[64];
  char* const end = text + sizeof(text);
  char* p;
  switch (base) {
    case 2: p = WriteDigits<2>(end, u, digits); break;
    case 8: p = WriteDigits<8>(end, u, digits); break;
    case 16: p = WriteDigits<16>(end, u, digits); break;
    default: p = WriteDigits<10>(end, u, digits); break;
  }
  const int ndigits = static_cast<int>(end - p);
  const int zeros = std::max(prec - ndigits, 0);

  std::string_view prefix;
  if (f_.sharp) {
    if (base == 2) prefix = "0b";
    // The octal prefix is itself a leading zero, so it is left out when the number already starts
    // with one: "%#o" gives "010" for 8 but "0" for 0.
    if (base == 8 && zeros == 0 && *p != '0') prefix = "0";
    if (base == 16) prefix = digits[16] == 'x' ? "0x" : "0X";
  }
  const std::string_view octal = verb == 'O' ? "0o" : "";
  const char sign = negative ? '-' : f_.plus ? '+' : f_.space ? ' ' : '\0';

  const int total = (sign ? 1 : 0) + static_cast<int>(octal.size() + prefix.size()) + zeros + ndigits;
  const int padding = f_.wid_present ? wid_ - total : 0;
  // These are blanks even under the '0' flag, whose zeros are already part of total.
  if (padding > 0 && !f_.minus) buf_.append(static_cast<std::size_t>(padding), ' ');
  if (sign) buf_ += sign;
  buf_ += octal;
  buf_ += prefix;
  buf_.append(static_cast<std::size_t>(zeros), '0');
  buf_.append(p, static_cast<std::size_t>(end - p));
  if (padding > 0 && f_.minus) buf_.append(static_cast<std::size_t>(padding), ' ');
}

void Printer::Fmt0x64(std::uint64_t u, bool leading0x) {
  const bool sharp = f_.sharp;
  // FmtIntegerText takes the prefix from the '#' flag, so the flag is set to leading0x for the
  // call and restored. Width, precision and the other flags still apply.
  f_.sharp = leading0x;
  FmtIntegerText(u, 16, false, 'v', kLowerDigits);
  f_.sharp = sharp;
}

void Printer::FmtC(std::uint64_t c) {
  const std::size_t start = buf_.size();
  // The range is checked on all 64 bits before narrowing; otherwise 0x100000041 would come out as
  // 'A'. Negative integers arrive as huge values and become kRuneError.
  AppendRune(buf_, c > kMaxRune ? kRuneError : static_cast<char32_t>(c));
  PadFrom(start);
}

void Printer::FmtQc(std::uint64_t c) {
  const std::size_t start = buf_.size();
  AppendQuotedRune(buf_, c > kMaxRune ? kRuneError : static_cast<char32_t>(c), f_.plus);
  PadFrom(start);
}

// "U+0041"; with '#' also the character: "U+0041 'A'".
void Printer::FmtUnicode(std::uint64_t u) {
  // Four digits are the minimum, so a smaller precision has no effect.
  const int prec = f_.prec_present && prec_ > 4 ? prec_ : 4;
  char hex[16];
  char* const end = hex + sizeof(hex);
  char* p = end;
  std::uint64_t rest = u;
  do {
    *--p = kUpperDigits[rest & 0xF];
    rest >>= 4;
  } while (rest != 0);

  const std::size_t start = buf_.size();
  buf_ += "U+";
  buf_.append(static_cast<std::size_t>(std::max(prec - static_cast<int>(end - p), 0)), '0');
  buf_.append(p, static_cast<std::size_t>(end - p));
  // The range test must come first, as it makes the casts to char32_t lossless.
  if (f_.sharp && u <= kMaxRune && IsPrint(static_cast<char32_t>(u))) {
    buf_ += " '";
    AppendRune(buf_, static_cast<char32_t>(u));
    buf_ += '\'';
  }
  // The finished text is padded with blanks, since zeros in front of "U+" would not read as part
  // of the number.
  const bool zero = f_.zero;
  f_.zero = false;
  PadFrom(start);
  f_.zero = zero;
}

void Printer::FmtFloatText(double f, int size, char verb, int prec) {
  if (f_.prec_present) prec = prec_;
  // The number is written with a sign in front, which is dropped again
  // when it is a '+' that was not asked for.
  const std::size_t start = buf_.size();
  buf_ += '+';
  AppendFloat(buf_, f, verb, prec, size);
  // From here on buf_[start] is the sign and the number itself begins at start + 1, which the
  // steps below rely on: "+-1.5" becomes "-1.5", while "+1.5" stays.
  if (buf_[start + 1] == '-' || buf_[start + 1] == '+') buf_.erase(start, 1);
  if (f_.space && buf_[start] == '+' && !f_.plus) buf_[start] = ' ';

  // Infinities and NaN are not padded with zeros, and NaN has no sign
  // unless one is asked for.
  if (buf_[start + 1] == 'I' || buf_[start + 1] == 'N') {
    const bool zero = f_.zero;
    f_.zero = false;
    if (buf_[start + 1] == 'N' && !f_.space && !f_.plus) buf_.erase(start, 1);
    PadFrom(start);
    f_.zero = zero;
    return;
  }

  // '#' keeps the decimal point, and for %g and %x the trailing zeros up
  // to the precision (6 when none is given). %b is left as it is.
  const bool hex = verb == 'x' || verb == 'X';
  if (f_.sharp && verb != 'b') {
    // digits counts the significant digits still missing. For "%#g" of 1.5 it starts at 6, drops
    // to 4 after 1 and 5, and the text becomes "1.50000". For e and f it starts at 0, so only the
    // point can be added.
    int digits = (verb == 'g' || verb == 'G' || hex) ? (prec == -1 ? 6 : prec) : 0;
    std::size_t exp_at = buf_.size();
    bool has_point = false;
    bool saw_nonzero = false;
    for (std::size_t i = start + 1; i < buf_.size(); ++i) {
      const char c = buf_[i];
      if (c == '.') {
        has_point = true;
      } else if (c == 'p' || c == 'P' || (!hex && (c == 'e' || c == 'E'))) {
        // Point and zeros belong before the exponent. In hexadecimal an e is a digit, so only p
        // ends the scan there.
        exp_at = i;
        break;
      } else {
        if (c != '0') saw_nonzero = true;
        if (saw_nonzero) --digits;
      }
    }
    if (!has_point) {
      if (exp_at - start == 2 && buf_[start + 1] == '0') --digits;  // a lone 0 counts once
      // exp_at moves past the new point so that the zeros follow it: "1e+30" becomes "1.e+30",
      // then "1.00000e+30".
      buf_.insert(exp_at++, 1, '.');
    }
    if (digits > 0) buf_.insert(exp_at, static_cast<std::size_t>(digits), '0');
  }

  if (f_.plus || buf_[start] != '+') {
    // With zero padding the sign goes before the zeros.
    const std::size_t len = buf_.size() - start;
    // "%08.2f" of -1.5 has length 5, so 3 zeros go in after the sign: "-0001.50".
    if (f_.zero && f_.wid_present && static_cast<std::size_t>(wid_) > len) {
      buf_.insert(start + 1, static_cast<std::size_t>(wid_) - len, '0');
      return;
    }
    PadFrom(start);
    return;
  }
  // What remains is a '+' nobody asked for; it goes before PadFrom measures the text, or the
  // padding would be one short.
  buf_.erase(start, 1);
  PadFrom(start);
}

}  // namespace rt::detail
