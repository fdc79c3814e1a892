/*
 * Splits Go source into tokens, one for each call of Scan. Next decodes one character at a time
 * into ch_, with offset_ at its start and rd_offset_ just past it, and records line starts in
 * lines_. Scan picks a token by its first character and hands the rest to a helper that leaves ch_
 * on the first character after the token. insert_semi_ carries over from one token to the next
 * whether a line end must become a semicolon. Lexical errors are collected in errors_ and do not
 * stop the scan.
 */
#include "internal/golang/scanner.h"

#include <algorithm>
#include <string>
#include <utility>

#include "internal/golang/unicode.h"
#include "internal/rt/format.h"
#include "internal/rt/utf8.h"

namespace golang {

namespace {

constexpr std::int32_t kBom = 0xFEFF;
// Negative, so that it differs from all characters and tests such as ch_ < 0 find the end. Lower
// leaves it at -1, so it counts as neither a letter nor a digit.
constexpr std::int32_t kEnd = -1;

// Sets the bit 0x20: 'X' (0x58) becomes 'x' (0x78). Other characters may change too, but only
// ASCII letters land in 'a' to 'z', so range tests on the result are exact.
std::int32_t Lower(std::int32_t ch) { return ('a' - 'A') | ch; }
bool IsDecimal(std::int32_t ch) { return '0' <= ch && ch <= '9'; }
bool IsHex(std::int32_t ch) { return IsDecimal(ch) || ('a' <= Lower(ch) && Lower(ch) <= 'f'); }
bool IsLetter(std::int32_t ch) {
  return ('a' <= Lower(ch) && Lower(ch) <= 'z') || ch == '_' || (ch >= 0x80 && IsUnicodeLetter(static_cast<char32_t>(ch)));
}
bool IsDigit(std::int32_t ch) { return IsDecimal(ch) || (ch >= 0x80 && IsUnicodeDigit(static_cast<char32_t>(ch))); }

// The value 16 is also returned for kEnd, so the single test d >= base in ScanEscape covers wrong
// characters and the end of the input.
int DigitValue(std::int32_t ch) {
  if (IsDecimal(ch)) return ch - '0';
  if ('a' <= Lower(ch) && Lower(ch) <= 'f') return Lower(ch) - 'a' + 10;
  return 16;  // larger than any base
}

std::string_view LiteralName(char prefix) {
  switch (prefix) {
    case 'x': return "hexadecimal literal";
    case 'o': case '0': return "octal literal";
    case 'b': return "binary literal";
    default: return "decimal literal";
  }
}

// The character as Go's %#U shows it: "U+0023 '#'", or "U+0001" when it
// does not print.
std::string CharacterText(std::int32_t ch) {
  std::string text = rt::Sprintf("U+%04X", ch);
  if (IsUnicodePrint(static_cast<char32_t>(ch))) {
    text += " '";
    rt::AppendRune(text, static_cast<char32_t>(ch));
    text += "'";
  }
  return text;
}

// The offset in a number literal of the first '_' that does not separate
// two digits (a base prefix counts as a digit), or -1.
int InvalidSeparator(std::string_view x) {
  // For "1__2" the second '_' follows a '_' and gives 2; for "1_.5" the '.' finds a '_' before it
  // and gives 1; a trailing '_' is caught after the loop. "0x_1" is fine, since the prefix starts
  // d as a digit.
  char x1 = ' ';
  char d = '.';  // the previous character: '_', '0' for a digit, '.' for anything else
  std::size_t i = 0;
  if (x.size() >= 2 && x[0] == '0') {
    x1 = static_cast<char>(Lower(x[1]));
    if (x1 == 'x' || x1 == 'o' || x1 == 'b') {
      d = '0';
      i = 2;
    }
  }
  for (; i < x.size(); ++i) {
    const char p = d;
    d = x[i];
    if (d == '_') {
      if (p != '0') return static_cast<int>(i);
    } else if (IsDecimal(d) || (x1 == 'x' && IsHex(d))) {
      d = '0';
    } else {
      if (p == '_') return static_cast<int>(i) - 1;
      d = '.';
    }
  }
  return d == '_' ? static_cast<int>(x.size()) - 1 : -1;
}

// The text without carriage returns; in a general comment a '\r' between
// '*' and '/' stays, so that the comment does not end early.
std::string StripCarriageReturns(std::string_view b, bool comment) {
  std::string c;
  c.reserve(b.size());
  for (std::size_t j = 0; j < b.size(); ++j) {
    const char ch = b[j];
    if (ch != '\r' || (comment && c.size() > 2 && c.back() == '*' && j + 1 < b.size() && b[j + 1] == '/')) {
      c.push_back(ch);
    }
  }
  return c;
}

}  // namespace

Scanner::Scanner(std::string_view src, ScanMode mode) : src_(src), mode_(mode) {
  lines_.push_back(0);
  Next();
  if (ch_ == kBom) Next();  // a byte order mark at the start is ignored
}

Position Scanner::PositionOf(int offset) const {
  const auto after = std::upper_bound(lines_.begin(), lines_.end(), offset);
  const int line = static_cast<int>(after - lines_.begin());
  return Position{offset, line, offset - *(after - 1) + 1};
}

// Errors are kept in the order found, not by place: an unterminated string is reported at its
// opening quote after the bad escapes inside it.
void Scanner::Error(int offset, std::string msg) { errors_.push_back(ScanError{PositionOf(offset), std::move(msg)}); }

void Scanner::Next() {
  const int size = static_cast<int>(src_.size());
  if (rd_offset_ < size) {
    offset_ = rd_offset_;
    // A line starts when the character after a '\n' is read. Adding only larger offsets keeps
    // lines_ strictly increasing, as the binary search in PositionOf needs, even when text is read
    // a second time.
    if (ch_ == '\n' && offset_ > lines_.back()) lines_.push_back(offset_);
    std::int32_t r = static_cast<unsigned char>(src_[rd_offset_]);
    int w = 1;
    if (r == 0) {
      Error(offset_, "illegal character NUL");
    } else if (r >= 0x80) {
      const rt::DecodedRune d = rt::DecodeRune(src_.substr(rd_offset_));
      r = static_cast<std::int32_t>(d.value);
      w = static_cast<int>(d.width);
      // Width 1 tells a broken byte from a properly encoded replacement character, which is wider.
      // The scan then goes on one byte later.
      if (d.value == rt::kRuneError && w == 1) {
        Error(offset_, "illegal UTF-8 encoding");
      } else if (r == kBom && offset_ > 0) {
        Error(offset_, "illegal byte order mark");
      }
    }
    rd_offset_ += w;
    ch_ = r;
  } else {
    // rd_offset_ is already at the end, so further calls change nothing.
    offset_ = size;
    // A line is counted only where a character starts it.
    ch_ = kEnd;
  }
}

// Gives the byte after ch_ without decoding it, or 0 at the end. That is enough for Scan, which
// only looks for a digit or a '.'.
int Scanner::Peek() const {
  return rd_offset_ < static_cast<int>(src_.size()) ? static_cast<unsigned char>(src_[rd_offset_]) : 0;
}

// Stores text that is not found as such in the source and returns a view of it. kept_ must never
// move its strings, or the views in earlier tokens would dangle.
std::string_view Scanner::Keep(std::string text) { return kept_.emplace_back(std::move(text)); }

// A newline is left in place while a semicolon is due, so that Scan can turn it into one.
void Scanner::SkipWhitespace() {
  while (ch_ == ' ' || ch_ == '\t' || (ch_ == '\n' && !insert_semi_) || ch_ == '\r') Next();
}

std::string_view Scanner::ScanIdentifier() {
  const int offs = offset_;
  while (IsLetter(ch_) || IsDigit(ch_)) Next();
  return src_.substr(offs, offset_ - offs);
}

// Reads digits and '_' and returns the two bits of digsep. For bases up to 10 it accepts all
// decimal digits and only notes the first that is too large, because "08" is wrong as an integer
// while "08.5" is a valid float; the caller decides once the whole literal is known.
int Scanner::Digits(int base, int* invalid) {
  int digsep = 0;  // bit 0: a digit seen, bit 1: a '_' seen
  if (base <= 10) {
    const std::int32_t max = '0' + base;
    while (IsDecimal(ch_) || ch_ == '_') {
      int ds = 1;
      if (ch_ == '_') {
        ds = 2;
      } else if (ch_ >= max && *invalid < 0) {
        *invalid = offset_;
      }
      digsep |= ds;
      Next();
    }
  } else {
    while (IsHex(ch_) || ch_ == '_') {
      digsep |= ch_ == '_' ? 2 : 1;
      Next();
    }
  }
  return digsep;
}

Token Scanner::ScanNumber() {
  const int offs = offset_;
  Token tok = Token::Illegal;
  int base = 10;
  char prefix = 0;  // 0 (decimal), '0' (0-octal), 'x', 'o' or 'b'
  int digsep = 0;
  int invalid = -1;  // offset of the first digit too large for the base

  if (ch_ != '.') {
    tok = Token::Int;
    if (ch_ == '0') {
      Next();
      // After a 0, ch_ is the possible prefix letter. In "017" there is none, so nothing more is
      // read here and the digits follow in base 8.
      switch (Lower(ch_)) {
        case 'x': Next(); base = 16; prefix = 'x'; break;
        case 'o': Next(); base = 8; prefix = 'o'; break;
        case 'b': Next(); base = 2; prefix = 'b'; break;
        default: base = 8; prefix = '0'; digsep = 1; break;  // the leading 0 is a digit
      }
    }
    digsep |= Digits(base, &invalid);
  }
  if (ch_ == '.') {
    tok = Token::Float;
    if (prefix == 'o' || prefix == 'b') Error(offset_, "invalid radix point in " + std::string(LiteralName(prefix)));
    Next();
    digsep |= Digits(base, &invalid);
  }
  // Catches "0x" and "0x_", where no digit bit was set. A literal starting with '.' has one, since
  // Scan checks for a digit after the point.
  if ((digsep & 1) == 0) Error(offset_, std::string(LiteralName(prefix)) + " has no digits");

  // In a hexadecimal literal 'e' was already read as a digit, so "0x1e" is the integer 30 and only
  // 'p' can start an exponent there.
  if (const std::int32_t e = Lower(ch_); e == 'e' || e == 'p') {
    if (e == 'e' && prefix != 0 && prefix != '0') {
      Error(offset_, rt::Sprintf("%q exponent requires decimal mantissa", ch_));
    } else if (e == 'p' && prefix != 'x') {
      Error(offset_, rt::Sprintf("%q exponent requires hexadecimal mantissa", ch_));
    }
    Next();
    tok = Token::Float;
    if (ch_ == '+' || ch_ == '-') Next();
    int unused = -1;
    const int ds = Digits(10, &unused);
    digsep |= ds;
    if ((ds & 1) == 0) Error(offset_, "exponent has no digits");
  } else if (prefix == 'x' && tok == Token::Float) {
    Error(offset_, "hexadecimal mantissa requires a 'p' exponent");
  }

  if (ch_ == 'i') {
    tok = Token::Imag;
    Next();
  }

  const std::string_view lit = src_.substr(offs, offset_ - offs);
  // Checked only now, after a point, an exponent or an 'i' has had its chance to change tok: "08"
  // fails at the 8, "08i" does not.
  if (tok == Token::Int && invalid >= 0) {
    Error(invalid, rt::Sprintf("invalid digit %q in %s", static_cast<std::int32_t>(lit[invalid - offs]), LiteralName(prefix)));
  }
  if ((digsep & 2) != 0) {
    if (const int i = InvalidSeparator(lit); i >= 0) Error(offs + i, "'_' must separate successive digits");
  }
  return tok;
}

// Called with the backslash read and ch_ on the character after it. On failure the offending
// character stays unread, so the caller still sees a closing quote or a newline there and ends the
// literal properly.
bool Scanner::ScanEscape(char32_t quote) {
  const int offs = offset_;
  int n = 0;
  std::uint32_t base = 0;
  std::uint32_t max = 0;
  switch (ch_) {
    case 'a': case 'b': case 'f': case 'n': case 'r': case 't': case 'v': case '\\':
      Next();
      return true;
    case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7':
      n = 3; base = 8; max = 255;
      break;
    case 'x': Next(); n = 2; base = 16; max = 255; break;
    case 'u': Next(); n = 4; base = 16; max = rt::kMaxRune; break;
    case 'U': Next(); n = 8; base = 16; max = rt::kMaxRune; break;
    default:
      if (ch_ == static_cast<std::int32_t>(quote)) {
        Next();
        return true;
      }
      Error(offs, ch_ < 0 ? "escape sequence not terminated" : "unknown escape sequence");
      return false;
  }
  std::uint32_t x = 0;
  for (; n > 0; --n) {
    const auto d = static_cast<std::uint32_t>(DigitValue(ch_));
    // The number of digits is fixed: "\x4" followed by a quote fails at the quote, not at the end
    // of the string.
    if (d >= base) {
      Error(offset_, ch_ < 0 ? std::string("escape sequence not terminated")
                             : "illegal character " + CharacterText(ch_) + " in escape sequence");
      return false;
    }
    x = x * base + d;
    Next();
  }
  // "\400" is 256 and exceeds 255, so it fails, while "\377" passes. Eight hexadecimal digits just
  // fit in the 32 bits of x, so it cannot wrap before this test. The second range is the
  // surrogates.
  if (x > max || (0xD800 <= x && x < 0xE000)) {
    Error(offs, "escape sequence is invalid Unicode code point");
    return false;
  }
  return true;
}

// Starts just after the opening quote. valid turns false at the first error, which keeps later
// checks from reporting the same literal again.
void Scanner::ScanRune() {
  const int offs = offset_ - 1;  // the opening quote
  bool valid = true;
  int n = 0;
  for (;;) {
    const std::int32_t ch = ch_;
    if (ch == '\n' || ch < 0) {
      if (valid) {
        Error(offs, "rune literal not terminated");
        valid = false;
      }
      break;
    }
    Next();
    if (ch == '\'') break;
    ++n;
    if (ch == '\\' && !ScanEscape('\'')) valid = false;
  }
  // n counts characters, with a whole escape as one: '' gives 0 and 'ab' gives 2, and both are
  // illegal.
  if (valid && n != 1) Error(offs, "illegal rune literal");
}

// Stops before a newline without reading it, so Scan can still make a semicolon of it. A bad
// escape is already reported by ScanEscape and the string is read on to its end.
void Scanner::ScanString() {
  const int offs = offset_ - 1;
  for (;;) {
    const std::int32_t ch = ch_;
    if (ch == '\n' || ch < 0) {
      Error(offs, "string literal not terminated");
      break;
    }
    Next();
    if (ch == '"') break;
    if (ch == '\\') (void)ScanEscape('"');
  }
}

// Newlines belong to the literal and backslashes mean nothing here. The text is copied only when
// it holds a '\r'; otherwise the result is a view of the source.
std::string_view Scanner::ScanRawString() {
  const int offs = offset_ - 1;
  bool has_cr = false;
  for (;;) {
    const std::int32_t ch = ch_;
    if (ch < 0) {
      Error(offs, "raw string literal not terminated");
      break;
    }
    Next();
    if (ch == '`') break;
    if (ch == '\r') has_cr = true;
  }
  const std::string_view lit = src_.substr(offs, offset_ - offs);
  return has_cr ? Keep(StripCarriageReturns(lit, false)) : lit;
}

std::string_view Scanner::ScanComment() {
  // The first '/' is read; ch_ is '/' or '*'.
  const int offs = offset_ - 1;
  int crs = 0;
  if (ch_ == '/') {
    // A line comment; the final '\n' is not part of it.
    Next();
    while (ch_ != '\n' && ch_ >= 0) {
      if (ch_ == '\r') ++crs;
      Next();
    }
  } else {
    Next();
    bool closed = false;
    while (ch_ >= 0) {
      const std::int32_t ch = ch_;
      if (ch == '\r') ++crs;
      Next();
      if (ch == '*' && ch_ == '/') {
        Next();
        closed = true;
        break;
      }
    }
    if (!closed) Error(offs, "comment not terminated");
  }
  std::string_view lit = src_.substr(offs, offset_ - offs);
  // A line comment ending in "\r\n" loses its final '\r'.
  if (crs > 0 && lit[1] == '/' && lit.back() == '\r') {
    // If this was the only '\r', crs drops to 0 and the text can be returned without a copy.
    lit.remove_suffix(1);
    --crs;
  }
  return crs > 0 ? Keep(StripCarriageReturns(lit, lit[1] == '*')) : lit;
}

bool Scanner::FindLineEnd() {
  // The first '/' is read. Whatever is read ahead here is read again after.
  const int start = offset_ - 1;
  bool found = false;
  while (ch_ == '/' || ch_ == '*') {
    if (ch_ == '/') {
      found = true;  // a line comment always ends a line
      break;
    }
    Next();
    bool newline = false;
    while (ch_ >= 0) {
      const std::int32_t ch = ch_;
      if (ch == '\n') {
        newline = true;
        break;
      }
      Next();
      if (ch == '*' && ch_ == '/') {
        Next();
        break;
      }
    }
    if (newline) {
      found = true;
      break;
    }
    SkipWhitespace();  // insert_semi_ is set: stops at a newline
    if (ch_ < 0 || ch_ == '\n') {
      found = true;
      break;
    }
    if (ch_ != '/') break;  // a token that is no comment
    Next();
  }
  // Restores the state at entry: ch_ on the character after the first '/'. ch_ must be set before
  // Next runs, since a '\n' left in it would make Next record a false line start.
  ch_ = '/';
  offset_ = start;
  rd_offset_ = start + 1;
  Next();
  return found;
}

// The Switch helpers run after the operator's first character is read and take the longest
// operator that fits. This one tells ":" from ":=".
Token Scanner::Switch2(Token plain, Token with_assign) {
  if (ch_ == '=') {
    Next();
    return with_assign;
  }
  return plain;
}

Token Scanner::Switch3(Token plain, Token with_assign, char32_t doubled, Token double_tok) {
  if (ch_ == '=') {
    Next();
    return with_assign;
  }
  if (ch_ == static_cast<std::int32_t>(doubled)) {
    Next();
    return double_tok;
  }
  return plain;
}

// With '<', "<<=" gives double_assign, "<<" double_tok and "<=" with_assign. The second '=' is
// looked at only after the doubled character.
Token Scanner::Switch4(Token plain, Token with_assign, char32_t doubled, Token double_tok, Token double_assign) {
  if (ch_ == '=') {
    Next();
    return with_assign;
  }
  if (ch_ == static_cast<std::int32_t>(doubled)) {
    Next();
    if (ch_ == '=') {
      Next();
      return double_assign;
    }
    return double_tok;
  }
  return plain;
}

ScannedToken Scanner::Scan() {
  for (;;) {
    SkipWhitespace();
    ScannedToken t;
    const int start = offset_;
    // Comments read ahead may have counted lines beyond the token.
    t.pos = start >= lines_.back() ? Position{start, static_cast<int>(lines_.size()), start - lines_.back() + 1}
                                   : PositionOf(start);
    bool insert_semi = false;
    const std::int32_t ch = ch_;
    if (IsLetter(ch)) {
      t.lit = ScanIdentifier();
      // No keyword has a single letter, so the lookup is skipped for those names.
      t.tok = t.lit.size() > 1 ? LookupKeyword(t.lit) : Token::Ident;
      insert_semi = t.tok == Token::Ident || t.tok == Token::Break || t.tok == Token::Continue ||
                    t.tok == Token::Fallthrough || t.tok == Token::Return;
    } else if (IsDecimal(ch) || (ch == '.' && IsDecimal(Peek()))) {
      insert_semi = true;
      t.tok = ScanNumber();
      t.lit = src_.substr(start, offset_ - start);
    } else {
      // From here on ch is the token's first character and ch_ the one after it, which is why the
      // literal helpers go back one byte for their start.
      Next();  // always make progress
      switch (ch) {
        case kEnd:
          // Input "x" without a final newline gives the name, a semicolon, then Eof. Clearing the
          // flag first is what lets the next call reach Eof.
          if (insert_semi_) {
            insert_semi_ = false;
            t.tok = Token::Semicolon;
            t.lit = "\n";
            return t;
          }
          t.tok = Token::Eof;
          break;
        case '\n':
          // Reached only when a semicolon is due.
          insert_semi_ = false;
          t.tok = Token::Semicolon;
          t.lit = "\n";
          return t;
        case '"':
          insert_semi = true;
          t.tok = Token::String;
          ScanString();
          t.lit = src_.substr(start, offset_ - start);
          break;
        case '\'':
          insert_semi = true;
          t.tok = Token::Char;
          ScanRune();
          t.lit = src_.substr(start, offset_ - start);
          break;
        case '`':
          insert_semi = true;
          t.tok = Token::String;
          t.lit = ScanRawString();
          break;
        case ':': t.tok = Switch2(Token::Colon, Token::Define); break;
        case '.':
          t.tok = Token::Period;
          // Both following periods are checked before either is read, so ".." comes out as two
          // Period tokens.
          if (ch_ == '.' && Peek() == '.') {
            Next();
            Next();
            t.tok = Token::Ellipsis;
          }
          break;
        case ',': t.tok = Token::Comma; break;
        case ';': t.tok = Token::Semicolon; t.lit = ";"; break;
        case '(': t.tok = Token::LParen; break;
        case ')': insert_semi = true; t.tok = Token::RParen; break;
        case '[': t.tok = Token::LBrack; break;
        case ']': insert_semi = true; t.tok = Token::RBrack; break;
        case '{': t.tok = Token::LBrace; break;
        case '}': insert_semi = true; t.tok = Token::RBrace; break;
        case '+':
          t.tok = Switch3(Token::Add, Token::AddAssign, '+', Token::Inc);
          insert_semi = t.tok == Token::Inc;
          break;
        case '-':
          t.tok = Switch3(Token::Sub, Token::SubAssign, '-', Token::Dec);
          insert_semi = t.tok == Token::Dec;
          break;
        case '*': t.tok = Switch2(Token::Mul, Token::MulAssign); break;
        case '/':
          if (ch_ == '/' || ch_ == '*') {
            if (insert_semi_ && FindLineEnd()) {
              // The semicolon stands where the comment starts; the comment
              // is read on the next call.
              ch_ = '/';
              // Goes back to before the Next above, so the next call starts at the first '/'
              // again. With insert_semi_ cleared it reads the comment instead of giving a second
              // semicolon.
              offset_ = start;
              rd_offset_ = start + 1;
              insert_semi_ = false;
              t.tok = Token::Semicolon;
              t.lit = "\n";
              return t;
            }
            const std::string_view comment = ScanComment();
            if (mode_ == ScanMode::SkipComments) {
              insert_semi_ = false;  // any newline is consumed
              continue;
            }
            t.tok = Token::Comment;
            t.lit = comment;
          } else {
            t.tok = Switch2(Token::Quo, Token::QuoAssign);
          }
          break;
        case '%': t.tok = Switch2(Token::Rem, Token::RemAssign); break;
        case '^': t.tok = Switch2(Token::Xor, Token::XorAssign); break;
        case '<':
          if (ch_ == '-') {
            Next();
            t.tok = Token::Arrow;
          } else {
            t.tok = Switch4(Token::Lss, Token::Leq, '<', Token::Shl, Token::ShlAssign);
          }
          break;
        case '>': t.tok = Switch4(Token::Gtr, Token::Geq, '>', Token::Shr, Token::ShrAssign); break;
        case '=': t.tok = Switch2(Token::Assign, Token::Eql); break;
        case '!': t.tok = Switch2(Token::Not, Token::Neq); break;
        case '&':
          if (ch_ == '^') {
            Next();
            t.tok = Switch2(Token::AndNot, Token::AndNotAssign);
          } else {
            t.tok = Switch3(Token::And, Token::AndAssign, '&', Token::LAnd);
          }
          break;
        case '|': t.tok = Switch3(Token::Or, Token::OrAssign, '|', Token::LOr); break;
        case '~': t.tok = Token::Tilde; break;
        default:
          // Next has reported a byte order mark already.
          if (ch != kBom) Error(start, "illegal character " + CharacterText(ch));
          // In "x #" the name's semicolon is still due at the line end, as if the illegal
          // character were not there.
          insert_semi = insert_semi_;  // keep what was due
          t.tok = Token::Illegal;
          // An ASCII character equals its source byte and can be a view. Others are encoded anew,
          // so a broken byte yields the replacement character and not the byte itself.
          if (ch == static_cast<std::int32_t>(static_cast<unsigned char>(src_[start]))) {
            t.lit = src_.substr(start, 1);
          } else {
            std::string text;
            rt::AppendRune(text, static_cast<char32_t>(ch));
            t.lit = Keep(std::move(text));
          }
          break;
      }
    }
    // Set last, because SkipWhitespace and FindLineEnd needed the previous token's value during
    // this call.
    insert_semi_ = insert_semi;
    return t;
  }
}

}  // namespace golang
