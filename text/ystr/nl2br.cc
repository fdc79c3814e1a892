// Line breaks into HTML tags.

#include <string>

#include "internal/rt/utf8.h"
#include "text/ystr/ystr.h"

namespace ystr {

std::string Nl2Br(std::string_view str, bool isXhtml) {
  const std::string_view tag = isXhtml ? "<br />" : "<br>";
  std::string out;
  out.reserve(str.size());
  while (!str.empty()) {
    const rt::DecodedRune c = rt::DecodeRune(str);
    str.remove_prefix(c.width);
    if (c.value != '\r' && c.value != '\n') {
      rt::AppendRune(out, c.value);
      continue;
    }
    // "\r\n" and "\n\r" are one break.
    const char pair = c.value == '\r' ? '\n' : '\r';
    if (!str.empty() && str[0] == pair) str.remove_prefix(1);
    out += tag;
  }
  return out;
}

}  // namespace ystr
