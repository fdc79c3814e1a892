// Match tests and match lists.

#include "text/yregex/cache.h"
#include "text/yregex/matches.h"
#include "text/yregex/yregex.h"

namespace yregex {

// The byte form only views src as text, so both forms share one lookup and one search.
bool IsMatch(std::string_view pattern, const rt::Bytes& src) { return IsMatchString(pattern, rt::View(src)); }

bool IsMatchString(std::string_view pattern, std::string_view src) {
  const auto [re, err] = getRegexp(pattern);
  if (err) return false;
  const re2::StringPiece input = detail::Piece(src);
  // With a null group array and a count of 0, RE2 only has to decide whether a match exists, not
  // where it or its groups lie.
  return re->Match(input, 0, input.size(), re2::RE2::UNANCHORED, nullptr, 0);
}

rt::Result<rt::Strings> MatchString(std::string_view pattern, std::string_view src) {
  const auto [re, err] = getRegexp(pattern);
  if (err) return {nullptr, err};
  return {detail::FirstMatch(*re, src), nullptr};
}

rt::Result<rt::Slice<rt::Strings>> MatchAllString(std::string_view pattern, std::string_view src) {
  const auto [re, err] = getRegexp(pattern);
  if (err) return {nullptr, err};
  const int count = re->NumberOfCapturingGroups() + 1;
  rt::Slice<rt::Strings> all;
  // The list is appended to only on a visit, so a text without matches leaves it nil with no
  // error.
  detail::ForEachMatch(*re, src, [&](const re2::StringPiece* groups, std::size_t) {
    all.Append(detail::GroupTexts(groups, count));
  });
  return {all, nullptr};
}

}  // namespace yregex
