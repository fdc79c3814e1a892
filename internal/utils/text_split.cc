// Splitting texts and replacing texts inside texts.

#include "internal/utils/text.h"

#include <algorithm>

namespace utils {

std::vector<std::string> Split(std::string_view str, std::string_view delimiter) {
  std::vector<std::string> pieces;
  if (delimiter.empty()) {
    // An empty delimiter needs its own loop: find would report a match at 0 each time and the loop
    // below would never advance.
    while (!str.empty()) {
      const std::size_t width = rt::DecodeRune(str).width;
      pieces.emplace_back(str.substr(0, width));
      str.remove_prefix(width);
    }
    return pieces;
  }
  for (;;) {
    const std::size_t at = str.find(delimiter);
    if (at == std::string_view::npos) break;
    pieces.emplace_back(str.substr(0, at));
    str.remove_prefix(at + delimiter.size());
  }
  // The rest after the last delimiter is a piece even when empty, so "a,b,,c" with three commas
  // gives four pieces.
  pieces.emplace_back(str);
  return pieces;
}

std::string Replace(std::string_view origin, std::string_view search, std::string_view replace,
                    int count) {
  if (count == 0) return std::string(origin);
  std::string out;
  out.reserve(origin.size());
  std::size_t done = 0;
  // A negative count means no limit and is tested first, so the cast sees only positive counts.
  auto more = [&] { return count < 0 || done < static_cast<std::size_t>(count); };
  if (search.empty()) {
    // An empty search text matches before each character and at the end.
    while (more()) {
      // The end of the text is tested after inserting, which gives the final match: "ab" with "-"
      // becomes "-a-b-", and a count of 2 stops at "-a-b".
      out.append(replace);
      ++done;
      if (origin.empty()) break;
      const std::size_t width = rt::DecodeRune(origin).width;
      out.append(origin.substr(0, width));
      origin.remove_prefix(width);
    }
    out.append(origin);
    return out;
  }
  while (more()) {
    const std::size_t at = origin.find(search);
    if (at == std::string_view::npos) break;
    out.append(origin.substr(0, at));
    out.append(replace);
    // The search resumes behind the match in origin, so inserted text is not searched again:
    // "aaaa" with "aa" to "a" gives "aa".
    origin.remove_prefix(at + search.size());
    ++done;
  }
  out.append(origin);
  return out;
}

std::string ReplaceByMap(std::string_view origin, const rt::Map<std::string, std::string>& replaces) {
  std::string out(origin);
  // Each pass works on the previous result, so a key can also match text inserted for an earlier
  // key.
  for (const auto& [search, replace] : replaces) out = Replace(out, search, replace);
  return out;
}

std::string StripSlashes(std::string_view str) {
  std::string out;
  out.reserve(str.size());
  for (std::size_t i = 0; i < str.size(); ++i) {
    if (str[i] == '\\') {
      // Steps to the escaped byte, which is copied unexamined, so a doubled backslash leaves one.
      if (++i == str.size()) break;
    }
    out.push_back(str[i]);
  }
  return out;
}

std::vector<std::string> SortedKeys(const rt::AnyMap& m) {
  std::vector<std::string> keys;
  keys.reserve(m.Len());
  for (const auto& [k, v] : m) keys.push_back(k);
  std::sort(keys.begin(), keys.end());
  return keys;
}

}  // namespace utils
