/*
 * Builds one result from a list of texts in a single pass, taking no lock and changing nothing in
 * the list.
 */
#include "container/yarray/text_items.h"

#include <algorithm>

#include "internal/utils/text.h"
#include "util/yconv/yconv.h"

namespace yarray::detail {

std::int64_t SumTexts(const rt::Strings& items) {
  std::int64_t sum = 0;
  for (const std::string& s : items) sum += yconv::Int64(s);
  return sum;
}

std::string JoinTexts(const rt::Strings& items, std::string_view glue) {
  std::string out;
  for (std::size_t i = 0; i < items.Len(); ++i) {
    // Glue goes before each item but the first, so an empty list gives an empty text and a lone
    // item stands bare.
    if (i > 0) out += glue;
    out += items[i];
  }
  return out;
}

rt::Map<std::string, rt::Int> CountTexts(const rt::Strings& items) {
  rt::Map<std::string, rt::Int> counts = rt::Map<std::string, rt::Int>::Make(items.Len());
  // Repeats add to one entry: ("a", "b", "a") ends as a at 2 and b at 1.
  for (const std::string& s : items) counts.Ref(s) += 1;
  return counts;
}

rt::AnyList TextsAsAnys(const rt::Strings& items) {
  // Length 0 with room for the items, so the appends fill from index 0.
  rt::AnyList out = rt::AnyList::Make(0, items.Len());
  for (const std::string& s : items) out.Append(rt::Any(s));
  return out;
}

bool ContainsFold(const rt::Strings& items, std::string_view value) {
  return std::any_of(items.begin(), items.end(), [&](const std::string& s) { return utils::EqualFold(s, value); });
}

}  // namespace yarray::detail
