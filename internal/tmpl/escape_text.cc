/*
 * Copies text into a new string, replacing the characters that HTML or JavaScript would read as
 * syntax. The HTML side works on single bytes, since what it replaces is ASCII, while the
 * JavaScript side decodes UTF-8 to learn whether a character prints.
 */
#include "internal/tmpl/escape_text.h"

#include "internal/rt/format.h"
#include "internal/rt/utf8.h"

namespace tmpl {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

}  // namespace

std::string HtmlEscape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    switch (c) {
      case '\0': out += "\xEF\xBF\xBD"; break;
      case '"': out += "&#34;"; break;
      case '\'': out += "&#39;"; break;
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string JsEscape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x80) {
      const rt::DecodedRune r = rt::DecodeRune(s.substr(i));
      if (rt::IsPrint(r.value)) out.append(s.substr(i, r.width));
      else out += rt::Sprintf("\\u%04X", static_cast<std::int32_t>(r.value));
      // The loop's own ++i covers the last byte: a three-byte rune at 0 moves i to 2, then to 3.
      i += r.width - 1;
      continue;
    }
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\'': out += "\\'"; break;
      case '"': out += "\\\""; break;
      case '<': out += "\\u003C"; break;
      case '>': out += "\\u003E"; break;
      case '&': out += "\\u0026"; break;
      case '=': out += "\\u003D"; break;
      default:
        if (c < ' ') {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 15];
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out;
}

}  // namespace tmpl
