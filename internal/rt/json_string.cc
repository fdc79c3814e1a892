#include "internal/rt/json_string.h"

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

void AppendU4(std::string& out, unsigned v) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(v >> shift) & 0xF];
}

}  // namespace

void AppendJSONString(std::string& out, std::string_view s, bool escape_html) {
  const bool* safe = escape_html ? kSafe.html_safe : kSafe.safe;
  out += '"';
  std::size_t start = 0;
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      if (safe[b]) {
        ++i;
        continue;
      }
      out.append(s, start, i - start);
      switch (b) {
        case '\\': case '"': out += '\\'; out += static_cast<char>(b); break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: AppendU4(out, b);
      }
      start = ++i;
      continue;
    }
    const DecodedRune d = DecodeRune(s.substr(i));
    if (d.width == 1) {
      out.append(s, start, i - start);
      out += "\\ufffd";
      start = ++i;
      continue;
    }
    if (d.value == 0x2028 || d.value == 0x2029) {
      out.append(s, start, i - start);
      AppendU4(out, d.value);
      i += d.width;
      start = i;
      continue;
    }
    i += d.width;
  }
  out.append(s, start, s.size() - start);
  out += '"';
}

}  // namespace rt
