// Searches in lists of texts and backslash quoting.

#include <algorithm>

#include "internal/utils/text.h"
#include "text/ystr/ystr.h"

namespace ystr {

namespace {

// str character by character, with a backslash before each one that escape
// picks.
template <class Escape>
std::string QuoteChars(std::string_view str, Escape escape) {
  std::string out;
  out.reserve(str.size() + str.size() / 4);
  while (!str.empty()) {
    const rt::DecodedRune r = rt::DecodeRune(str);
    if (escape(r.value)) out.push_back('\\');
    rt::AppendRune(out, r.value);
    str.remove_prefix(r.width);
  }
  return out;
}

}  // namespace

int SearchArray(const rt::Strings& array, std::string_view s) {
  const auto it = std::find(array.begin(), array.end(), s);
  // With duplicates this is the index of the first match.
  return it == array.end() ? NotFoundIndex : static_cast<int>(it - array.begin());
}

bool InArray(const rt::Strings& array, std::string_view s) { return SearchArray(array, s) != NotFoundIndex; }

void PrefixArray(const rt::Strings& array, std::string_view prefix) {
  // The loop gets mutable strings out of a const list, so the caller's own items change in place
  // despite the const reference.
  for (std::string& item : array) item.insert(0, prefix);
}

std::string QuoteMeta(std::string_view str) {
  // The backslash is in the set too, so quoting twice escapes the escapes: a.b gives a\.b, then
  // a\\\.b.
  constexpr std::u32string_view kMeta = U".\\+*?[]^$()";
  return QuoteChars(str, [&](char32_t r) { return kMeta.find(r) != std::u32string_view::npos; });
}

std::string QuoteMeta(std::string_view str, std::string_view chars) {
  // Decoded so that a multi-byte character in chars matches whole and gets one backslash in front,
  // not one per byte; empty chars quotes nothing.
  const std::u32string escaped = rt::DecodeRunes(chars);
  return QuoteChars(str, [&](char32_t r) { return escaped.find(r) != std::u32string::npos; });
}

}  // namespace ystr
