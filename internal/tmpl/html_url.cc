// URLs written into attributes and style: the scheme filter and the
// percent-encoding.
#include <string>
#include <string_view>

#include "internal/tmpl/html_css.h"
#include "internal/tmpl/html_escapers.h"

namespace tmpl::html {
namespace {

bool EqualFold(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

bool IsSafeURL(std::string_view s) {
  std::size_t colon = s.find(':');
  if (colon == std::string_view::npos) return true;
  std::string_view scheme = s.substr(0, colon);
  // A colon after a slash is part of the path, not a scheme's end.
  if (scheme.find('/') != std::string_view::npos) return true;
  return EqualFold(scheme, "http") || EqualFold(scheme, "https") || EqualFold(scheme, "mailto");
}

// Percent-encodes every byte that is not unreserved in a URL; normalising
// also keeps the reserved characters and valid escapes, so that a whole URL
// keeps its meaning. Quotes and parentheses are always encoded, so that the
// result fits single-quoted attributes and unquoted CSS url(...).
std::string EscapeURL(std::string_view s, bool normalize) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string b;
  std::size_t written = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    switch (c) {
      case '!': case '#': case '$': case '&': case '*': case '+': case ',': case '/': case ':': case ';':
      case '=': case '?': case '@': case '[': case ']':
        if (normalize) continue;
        break;
      case '-': case '.': case '_': case '~':
        continue;
      case '%':
        if (normalize && i + 2 < s.size() && IsHex(s[i + 1]) && IsHex(s[i + 2])) continue;
        break;
      default:
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) continue;
        break;
    }
    b.append(s.substr(written, i - written));
    unsigned char u = static_cast<unsigned char>(c);
    b += '%';
    b += kHex[u >> 4];
    b += kHex[u & 15];
    written = i + 1;
  }
  if (written == 0) return std::string(s);
  b.append(s.substr(written));
  return b;
}

}  // namespace tmpl::html
