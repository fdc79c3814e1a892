#include "internal/tmpl/html_css.h"

#include <array>

#include "internal/rt/utf8.h"
#include "internal/tmpl/html_escapers.h"

namespace tmpl::html {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

// s after one optional blank that ends a hex escape ("\r\n" counting as one).
std::string_view SkipCSSSpace(std::string_view s) {
  if (s.empty()) return s;
  switch (s[0]) {
    case '\t': case '\n': case '\f': case ' ':
      return s.substr(1);
    case '\r':
      return s.substr(s.size() >= 2 && s[1] == '\n' ? 2 : 1);
  }
  return s;
}

bool IsCSSSpace(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

bool IsCSSNmchar(char32_t r) {
  return (r >= 'a' && r <= 'z') || (r >= 'A' && r <= 'Z') || (r >= '0' && r <= '9') || r == '-' || r == '_' ||
         (r >= 0x80 && r <= 0xd7ff) || (r >= 0xe000 && r <= 0xfffd) || (r >= 0x10000 && r <= 0x10ffff);
}

constexpr std::array<std::string_view, '}' + 1> MakeCSSTable() {
  std::array<std::string_view, '}' + 1> t{};
  t[0] = "\\0";
  t['\t'] = "\\9";
  t['\n'] = "\\a";
  t['\f'] = "\\c";
  t['\r'] = "\\d";
  // HTML's special characters as hex escapes, so that the result may also
  // stand in an attribute.
  t['"'] = "\\22";
  t['&'] = "\\26";
  t['\''] = "\\27";
  t['('] = "\\28";
  t[')'] = "\\29";
  t['+'] = "\\2b";
  t['/'] = "\\2f";
  t[':'] = "\\3a";
  t[';'] = "\\3b";
  t['<'] = "\\3c";
  t['>'] = "\\3e";
  t['\\'] = "\\\\";
  t['{'] = "\\7b";
  t['}'] = "\\7d";
  return t;
}
constexpr auto kCSSTable = MakeCSSTable();

}  // namespace

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

std::string DecodeCSS(std::string_view s) {
  if (s.find('\\') == std::string_view::npos) return std::string(s);
  std::string b;
  b.reserve(s.size());
  while (!s.empty()) {
    std::size_t i = s.find('\\');
    if (i == std::string_view::npos) i = s.size();
    b.append(s.substr(0, i));
    s.remove_prefix(i);
    if (s.size() < 2) break;
    if (IsHex(s[1])) {
      // Up to six hex digits and an optional blank.
      std::size_t j = 2;
      while (j < s.size() && j < 7 && IsHex(s[j])) ++j;
      char32_t r = 0;
      for (std::size_t k = 1; k < j; ++k) r = r * 16 + HexDigit(s[k]);
      if (r > rt::kMaxRune) {
        r /= 16;
        --j;
      }
      rt::AppendRune(b, r);
      s = SkipCSSSpace(s.substr(j));
    } else {
      // "\\\\" is a backslash, "\\\"" a quote.
      std::size_t n = rt::DecodeRune(s.substr(1)).width;
      b.append(s.substr(1, n));
      s.remove_prefix(1 + n);
    }
  }
  return b;
}

std::string EscapeCSS(std::string_view s) {
  std::string b;
  std::size_t written = 0;
  for (std::size_t i = 0; i < s.size();) {
    auto [r, w] = rt::DecodeRune(s.substr(i));
    if (r < kCSSTable.size() && !kCSSTable[r].empty()) {
      std::string_view repl = kCSSTable[r];
      b.append(s.substr(written, i - written));
      b += repl;
      written = i + w;
      // A hex escape ends at a blank when a hex digit or a blank follows.
      if (repl != "\\\\" && (written == s.size() || IsHex(s[written]) || IsCSSSpace(s[written]))) b += ' ';
    }
    i += w;
  }
  if (written == 0) return std::string(s);
  b.append(s.substr(written));
  return b;
}

std::string FilterCSSValue(std::string_view s) {
  std::string b = DecodeCSS(s);
  std::string id;
  // A value must not hold what would end the declaration, open a string
  // or a block, start a comment, or (with the template's own text) make an
  // end tag: the browser would go on reading there.
  for (std::size_t i = 0; i < b.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(b[i]);
    switch (c) {
      case 0: case '"': case '\'': case '(': case ')': case '/': case ';': case '@': case '[': case '\\': case ']':
      case '`': case '{': case '}': case '<': case '>':
        return std::string(kFilterFailsafe);
      case '-':
        // "<!--" and "-->" hold "--", which no name does.
        if (i != 0 && b[i - 1] == '-') return std::string(kFilterFailsafe);
        break;
      default:
        if (c < 0x80 && IsCSSNmchar(c)) id += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        break;
    }
  }
  if (id.find("expression") != std::string::npos || id.find("mozbinding") != std::string::npos) {
    return std::string(kFilterFailsafe);
  }
  return b;
}

}  // namespace tmpl::html
