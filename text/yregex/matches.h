// The walk over successive matches shared by the find-all and replace-all
// functions.
#pragma once

#include <re2/re2.h>

#include <string>
#include <string_view>
#include <vector>

#include "internal/rt/slice.h"
#include "internal/utils/text.h"

namespace yregex::detail {

// A text as RE2 reads it; an empty view gets a real address so that a group
// that matched empty text is told apart from one that took no part.
inline re2::StringPiece Piece(std::string_view s) {
  return s.data() ? re2::StringPiece(s.data(), s.size()) : re2::StringPiece("", 0);
}

// Calls visit(groups, begin) for every match of re in text, left to right
// and without overlap; groups[0] is the whole match, starting at byte begin
// of text, and groups[i] group i (null data when it took no part). An empty match that directly follows the
// previous match is skipped, and after an empty match the search goes on
// one character further.
template <class Visit>
void ForEachMatch(const re2::RE2& re, std::string_view text, Visit visit) {
  const re2::StringPiece input = Piece(text);
  std::vector<re2::StringPiece> groups(static_cast<std::size_t>(re.NumberOfCapturingGroups()) + 1);
  std::size_t pos = 0;
  std::ptrdiff_t previous_end = -1;
  while (pos <= input.size() &&
         re.Match(input, pos, input.size(), re2::RE2::UNANCHORED, groups.data(), static_cast<int>(groups.size()))) {
    const auto begin = static_cast<std::size_t>(groups[0].data() - input.data());
    const std::size_t end = begin + groups[0].size();
    if (begin == end) {
      if (static_cast<std::ptrdiff_t>(begin) != previous_end) visit(groups.data(), begin);
      pos = end < input.size() ? end + rt::DecodeRune(text.substr(end)).width : end + 1;
    } else {
      visit(groups.data(), begin);
      pos = end;
    }
    previous_end = static_cast<std::ptrdiff_t>(end);
  }
}

// The match and its groups as texts, a group that took no part empty.
inline rt::Strings GroupTexts(const re2::StringPiece* groups, int count) {
  auto texts = rt::Strings::Make(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    if (groups[i].data()) texts[static_cast<std::size_t>(i)].assign(groups[i].data(), groups[i].size());
  }
  return texts;
}

// The leftmost match of re in src as texts; a nil list when there is none.
inline rt::Strings FirstMatch(const re2::RE2& re, std::string_view src) {
  std::vector<re2::StringPiece> groups(static_cast<std::size_t>(re.NumberOfCapturingGroups()) + 1);
  const re2::StringPiece input = Piece(src);
  if (!re.Match(input, 0, input.size(), re2::RE2::UNANCHORED, groups.data(), static_cast<int>(groups.size()))) {
    return nullptr;
  }
  return GroupTexts(groups.data(), static_cast<int>(groups.size()));
}

}  // namespace yregex::detail
