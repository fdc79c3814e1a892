#include "internal/json/strings.h"

#include <cstring>
#include <memory>

#include "internal/json/plain_bytes.h"
#include "internal/rt/utf8.h"

namespace json::detail {

namespace {

constexpr char kHex[] = "0123456789abcdef";

bool IsLineSeparator(std::string_view s, std::size_t i) {
  // U+2028 and U+2029 are E2 80 A8 and E2 80 A9.
  return static_cast<unsigned char>(s[i]) == 0xE2 && i + 2 < s.size() &&
         static_cast<unsigned char>(s[i + 1]) == 0x80 && (static_cast<unsigned char>(s[i + 2]) & ~1) == 0xA8;
}

void AppendU4(std::string& out, unsigned v) {
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(v >> shift) & 0xF];
}

int Hex4(std::string_view s, std::size_t i) {
  if (i + 4 > s.size()) return -1;
  int v = 0;
  for (std::size_t k = i; k < i + 4; ++k) {
    const char c = s[k];
    int h;
    if (c >= '0' && c <= '9') h = c - '0';
    else if (c >= 'a' && c <= 'f') h = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') h = c - 'A' + 10;
    else return -1;
    v = v * 16 + h;
  }
  return v;
}

// Decodes an escape at s[i] (just after the backslash) to out, which it
// moves past what it wrote (4 bytes at most); returns the index after the
// escape, or 0 when it is malformed.
std::size_t PutEscape(char*& out, std::string_view s, std::size_t i) {
  if (i >= s.size()) return 0;
  switch (s[i]) {
    case '"': case '\\': case '/': case '\'': *out++ = s[i]; return i + 1;
    case 'b': *out++ = '\b'; return i + 1;
    case 'f': *out++ = '\f'; return i + 1;
    case 'n': *out++ = '\n'; return i + 1;
    case 'r': *out++ = '\r'; return i + 1;
    case 't': *out++ = '\t'; return i + 1;
    case 'u': break;
    default: return 0;
  }
  const int r = Hex4(s, i + 1);
  if (r < 0) return 0;
  i += 5;
  if (r >= 0xD800 && r <= 0xDFFF) {
    // A high surrogate followed by an escaped low one is one character;
    // anything else is a replacement character and the next escape is read
    // on its own.
    if (r < 0xDC00 && i + 1 < s.size() && s[i] == '\\' && s[i + 1] == 'u') {
      const int r2 = Hex4(s, i + 2);
      if (r2 >= 0xDC00 && r2 <= 0xDFFF) {
        out += rt::EncodeRune(out, 0x10000 + ((static_cast<char32_t>(r) - 0xD800) << 10) + (static_cast<char32_t>(r2) - 0xDC00));
        return i + 6;
      }
    }
    out += rt::EncodeRune(out, rt::kRuneError);
    return i;
  }
  out += rt::EncodeRune(out, static_cast<char32_t>(r));
  return i;
}

// No text grows by more than this when unescaped: an undecodable byte
// becomes the three bytes of U+FFFD, and escapes only shrink.
constexpr std::size_t kMaxGrowth = 3;

// The shared walk of StringText and UnquoteLiteral: writes the text of s
// to out (room for kMaxGrowth bytes per byte of s), which it moves past
// what it wrote. False on a malformed escape, a control character or a
// bare quote. Runs of plain bytes are copied whole.
bool Unescape(char*& out, std::string_view s) {
  std::size_t i = 0;
  for (;;) {
    const std::size_t plain_end = PlainEnd(s, i);
    std::memcpy(out, s.data() + i, plain_end - i);
    out += plain_end - i;
    i = plain_end;
    if (i == s.size()) return true;
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == '\\') {
      i = PutEscape(out, s, i + 1);
      if (i == 0) return false;
    } else if (c < 0x80) {
      return false;  // a quote or a control character
    } else {
      const rt::DecodedRune d = rt::DecodeRune(s.substr(i));
      if (d.width == 1) {
        out += rt::EncodeRune(out, rt::kRuneError);
      } else {
        std::memcpy(out, s.data() + i, d.width);
        out += d.width;
      }
      i += d.width;
    }
  }
}

// The text of the contents of a string literal as Unescape makes it, in
// a buffer on the stack unless it is long; ok says whether it was well
// formed.
std::string Unescaped(std::string_view s, bool* ok) {
  constexpr std::size_t kStackBytes = 512;
  char stack[kStackBytes];
  std::unique_ptr<char[]> heap;
  char* const begin = kMaxGrowth * s.size() <= kStackBytes ? stack : (heap.reset(new char[kMaxGrowth * s.size()]), heap.get());
  char* end = begin;
  *ok = Unescape(end, s);
  return std::string(begin, end);
}

}  // namespace

std::string StringText(std::string_view literal, bool escaped) {
  const std::string_view contents = literal.substr(1, literal.size() - 2);
  if (!escaped) return std::string(contents);
  bool ok;  // the scanner checked it
  return Unescaped(contents, &ok);
}

std::optional<std::string> UnquoteLiteral(std::string_view literal) {
  if (literal.size() < 2 || literal.front() != '"' || literal.back() != '"') return std::nullopt;
  bool ok;
  std::string text = Unescaped(literal.substr(1, literal.size() - 2), &ok);
  if (!ok) return std::nullopt;
  return text;
}

void AppendHTMLEscaped(std::string& out, std::string_view s) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '<' || c == '>' || c == '&') {
      out.append(s, start, i - start);
      AppendU4(out, static_cast<unsigned char>(c));
      start = i + 1;
    } else if (IsLineSeparator(s, i)) {
      out.append(s, start, i - start);
      AppendU4(out, 0x2028 | (static_cast<unsigned char>(s[i + 2]) & 1));
      start = i + 3;
      i += 2;
    }
  }
  out.append(s, start, s.size() - start);
}

}  // namespace json::detail
