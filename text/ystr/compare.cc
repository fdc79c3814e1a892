// Comparison, containment, counting and Unicode case mapping.

#include "internal/utils/text.h"
#include "text/ystr/ystr.h"

namespace ystr {

bool Equal(std::string_view a, std::string_view b) { return utils::EqualFold(a, b); }

int Compare(std::string_view a, std::string_view b) {
  const int c = a.compare(b);
  // string_view::compare promises just a sign, so the result is brought to -1, 0 or 1.
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool Contains(std::string_view str, std::string_view substr) { return str.find(substr) != std::string_view::npos; }

// PosI finds nothing in an empty str, so ContainsI("", "") is false while Contains("", "") is
// true.
bool ContainsI(std::string_view str, std::string_view substr) { return PosI(str, substr) != NotFoundIndex; }

bool ContainsAny(std::string_view s, std::string_view chars) {
  // Both sides are compared as decoded characters, so a byte shared by two multi-byte characters
  // is no match; empty chars gives false.
  const std::u32string wanted = rt::DecodeRunes(chars);
  while (!s.empty()) {
    const rt::DecodedRune r = rt::DecodeRune(s);
    if (wanted.find(r.value) != std::u32string::npos) return true;
    s.remove_prefix(r.width);
  }
  return false;
}

bool HasPrefix(std::string_view s, std::string_view prefix) { return s.starts_with(prefix); }
bool HasSuffix(std::string_view s, std::string_view suffix) { return s.ends_with(suffix); }

int Count(std::string_view s, std::string_view substr) {
  // An empty substr counts the gaps around the characters: "abc" gives 4.
  if (substr.empty()) return static_cast<int>(rt::RuneCount(s)) + 1;
  int n = 0;
  // The search resumes after the whole match, so overlaps are not counted: "aa" in "aaaa" gives 2.
  for (std::size_t at = s.find(substr); at != std::string_view::npos; at = s.find(substr, at + substr.size())) ++n;
  return n;
}

std::string Repeat(std::string_view input, int multiplier) {
  std::string out;
  // Must come before the reserve, where a negative count cast to size_t would ask for a huge size.
  if (multiplier <= 0) return out;
  out.reserve(input.size() * static_cast<std::size_t>(multiplier));
  for (int i = 0; i < multiplier; ++i) out.append(input);
  return out;
}

std::string ToLower(std::string_view s) { return utils::ToLower(s); }
std::string ToUpper(std::string_view s) { return utils::ToUpper(s); }

std::string UcFirst(std::string_view s) { return utils::UcFirst(s); }
bool IsLetterUpper(char b) { return utils::IsLetterUpper(b); }
bool IsNumeric(std::string_view s) { return utils::IsNumeric(s); }

}  // namespace ystr
