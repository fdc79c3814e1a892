// Quoting of pattern metacharacters.

#include "text/yregex/yregex.h"

namespace yregex {

std::string Quote(std::string_view s) {
  constexpr std::string_view kMeta = "\\.+*?()|[]{}^$";
  std::string out;
  out.reserve(s.size() + s.size() / 4);
  for (const char c : s) {
    // Bytes of a multi-byte UTF-8 character never equal an ASCII metacharacter, so such characters
    // pass through unchanged.
    if (kMeta.find(c) != std::string_view::npos) out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

}  // namespace yregex
