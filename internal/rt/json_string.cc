#include "internal/rt/json_string.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "internal/rt/utf8.h"

namespace rt {

namespace {

// Bytes below 0x80 that are written as they are; html: also without < > &.
struct SafeTable {
  bool safe[128];
  bool html_safe[128];
  constexpr SafeTable() : safe(), html_safe() {
    for (int c = 0x20; c < 0x80; ++c) {
      safe[c] = c != '"' && c != '\\';
      html_safe[c] = safe[c] && c != '<' && c != '>' && c != '&';
    }
  }
};
constexpr SafeTable kSafe;

// Flags the bytes of a word of eight that are not written as they are: a
// control character, a quote, a backslash, a byte above 0x7F and, with
// html, < > &. The lowest flag marks the first such byte exactly.
std::uint64_t Flags(std::uint64_t w, bool html) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
  const auto has = [w](char c) {
    const std::uint64_t x = w ^ (kOnes * static_cast<unsigned char>(c));
    return (x - kOnes) & ~x & kHighs;
  };
  std::uint64_t found = ((w - kOnes * 0x20) & ~w & kHighs) | (w & kHighs) | has('"') | has('\\');
  if (html) found |= has('<') | has('>') | has('&');
  return found;
}

void AppendU4(std::string& out, unsigned v) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(v >> shift) & 0xF];
}

// Writes what the byte (or character) at s[i] needs and returns the index
// after it; start is where the bytes still to copy as they are begin.
std::size_t AppendOne(std::string& out, std::string_view s, std::size_t i, std::size_t& start, const bool* safe) {
  const unsigned char b = static_cast<unsigned char>(s[i]);
  if (b < 0x80) {
    if (safe[b]) return i + 1;
    out.append(s, start, i - start);
    switch (b) {
      case '\\': case '"': out += '\\'; out += static_cast<char>(b); break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: AppendU4(out, b);
    }
    return start = i + 1;
  }
  const DecodedRune d = DecodeRune(s.substr(i));
  if (d.width == 1) {
    out.append(s, start, i - start);
    out += "\\ufffd";
    return start = i + 1;
  }
  if (d.value == 0x2028 || d.value == 0x2029) {
    out.append(s, start, i - start);
    AppendU4(out, d.value);
    return start = i + d.width;
  }
  return i + d.width;
}

}  // namespace

void AppendJSONString(std::string& out, std::string_view s, bool escape_html) {
  const bool* safe = escape_html ? kSafe.html_safe : kSafe.safe;
  out += '"';
  std::size_t start = 0;
  const std::size_t n = s.size();
  for (std::size_t i = 0; i < n;) {
    if (i + 8 <= n) {
      std::uint64_t w;
      std::memcpy(&w, s.data() + i, 8);
      const std::uint64_t flags = Flags(w, escape_html);
      if (flags == 0) {
        i += 8;
        continue;
      }
      i += static_cast<std::size_t>(std::countr_zero(flags)) / 8;
    } else {  // the last few bytes
      while (i < n && static_cast<unsigned char>(s[i]) < 0x80 && safe[static_cast<unsigned char>(s[i])]) ++i;
      if (i == n) break;
    }
    i = AppendOne(out, s, i, start, safe);
  }
  out.append(s, start, n - start);
  out += '"';
}

}  // namespace rt
