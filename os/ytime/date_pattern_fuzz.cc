// The hand-written year-first date pattern must match what the regular
// expression matches, group for group, on any text.
#include <re2/re2.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "os/ytime/date_pattern.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const RE2* const pattern = new RE2(re2::StringPiece(ytime::detail::kYearFirstPattern.data(),
                                                             ytime::detail::kYearFirstPattern.size()));
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  re2::StringPiece want[ytime::detail::kDateGroups + 1];
  const bool matched = pattern->Match(re2::StringPiece(text.data(), text.size()), 0, text.size(), RE2::UNANCHORED,
                                      want, ytime::detail::kDateGroups + 1);
  ytime::detail::DateGroups got;
  if (ytime::detail::MatchYearFirst(text, got) != matched) __builtin_trap();
  if (!matched) return 0;
  for (int i = 0; i <= ytime::detail::kDateGroups; ++i) {
    // The same bytes at the same place; an unset group is an empty one.
    if (got[i].size() != want[i].size() || (!got[i].empty() && got[i].data() != want[i].data())) __builtin_trap();
  }
  return 0;
}
