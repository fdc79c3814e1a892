/*
 * Splits a tag value at its first comma and checks the part before it rune by rune. The part after
 * it stays one raw string, which Has walks anew on each call.
 */
#include "internal/json/tag.h"

#include <unicode/uchar.h>

#include "internal/rt/utf8.h"

namespace json::detail {

namespace {

bool IsValidName(std::string_view s) {
  if (s.empty()) return false;
  constexpr std::string_view kAllowed = "!#$%&()*+-./:;<=>?@[]^_{|}~ ";
  while (!s.empty()) {
    const rt::DecodedRune d = rt::DecodeRune(s);
    s.remove_prefix(d.width);
    // The range test must come before the cast: cut to a char, U+0121 would pass as '!'.
    if (d.value < 0x80 && kAllowed.find(static_cast<char>(d.value)) != std::string_view::npos) continue;
    const UChar32 c = static_cast<UChar32>(d.value);
    if (!u_isalpha(c) && !u_isdigit(c)) return false;
  }
  return true;
}

}  // namespace

bool JsonTag::Has(std::string_view option) const {
  std::string_view s = options;
  while (!s.empty()) {
    const std::size_t comma = s.find(',');
    if (s.substr(0, comma) == option) return true;
    // npos + 1 wraps to 0, so without this break the last option would be tested forever.
    if (comma == std::string_view::npos) break;
    s.remove_prefix(comma + 1);
  }
  return false;
}

JsonTag ParseJsonTag(std::string_view value) {
  JsonTag t;
  const std::size_t comma = value.find(',');
  std::string_view name = value.substr(0, comma);
  if (comma != std::string_view::npos) t.options = std::string(value.substr(comma + 1));
  if (IsValidName(name)) t.name = std::string(name);
  return t;
}

}  // namespace json::detail
