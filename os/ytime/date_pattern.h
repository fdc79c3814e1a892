// The year-first date pattern of StrToTime, read by hand: the same match,
// group for group, as the regular expression kYearFirstPattern searched
// anywhere in the text (leftmost-first, as RE2 matches), in a fraction of
// its time.
#pragma once

#include <array>
#include <string_view>

namespace ytime::detail {

inline constexpr std::string_view kYearFirstPattern =
    R"((\d{4}[-/\.]\d{1,2}[-/\.]\d{1,2})[:\sT-]*(\d{0,2}:{0,1}\d{0,2}:{0,1}\d{0,2}){0,1}\.{0,1}(\d{0,9})([\sZ]{0,1})([\+-]{0,1})([:\d]*))";

// The groups of a date pattern: the date, the time, the fraction, a blank
// or "Z", the offset's sign and the offset's digits (index 0 is the whole
// match).
inline constexpr int kDateGroups = 6;
using DateGroups = std::array<std::string_view, kDateGroups + 1>;

// The first match of kYearFirstPattern in text, with its groups.
bool MatchYearFirst(std::string_view text, DateGroups& groups);

}  // namespace ytime::detail
