// Unicode case mapping of whole texts.

#include <unicode/uchar.h>

#include <algorithm>

#include "internal/rt/utf8.h"
#include "internal/utils/text.h"

namespace utils {

namespace {

// s with every character mapped: ASCII texts byte by byte, others through
// ICU's simple case mapping (undecodable bytes become U+FFFD).
template <class AsciiMap>
std::string MapCase(std::string_view s, AsciiMap ascii, UChar32 (*rune)(UChar32)) {
  std::string out;
  out.reserve(s.size());
  if (std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    for (const char c : s) out.push_back(ascii(c));
    return out;
  }
  while (!s.empty()) {
    const rt::DecodedRune r = rt::DecodeRune(s);
    rt::AppendRune(out, static_cast<char32_t>(rune(static_cast<UChar32>(r.value))));
    s.remove_prefix(r.width);
  }
  return out;
}

}  // namespace

std::string ToLower(std::string_view s) {
  return MapCase(s, [](char c) { return IsLetterUpper(c) ? static_cast<char>(c - 'A' + 'a') : c; }, u_tolower);
}

std::string ToUpper(std::string_view s) {
  return MapCase(s, [](char c) { return IsLetterLower(c) ? static_cast<char>(c - 'a' + 'A') : c; }, u_toupper);
}

}  // namespace utils
