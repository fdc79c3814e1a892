/*
 * Copies and merges maps entry by entry, so lists and maps held as values stay shared with their
 * source.
 */
#include "internal/utils/text.h"
#include "util/yutil/yutil.h"

namespace yutil {

rt::AnyMap MapCopy(const rt::AnyMap& data) {
  auto copy = rt::AnyMap::Make(data.Len());
  for (const auto& [key, value] : data) copy.Set(key, value);
  return copy;
}

void MapMerge(const rt::AnyMap& dst, std::span<const rt::AnyMap> src) {
  // Leaves before Set is reached, because a nil map takes no entries.
  if (dst.IsNil()) return;
  for (const rt::AnyMap& map : src) {
    for (const auto& [key, value] : map) dst.Set(key, value);
  }
}

rt::AnyMap MapMergeCopy(std::span<const rt::AnyMap> src) {
  auto merged = rt::AnyMap::Make();
  // merged is a handle, so MapMerge fills this very map.
  MapMerge(merged, src);
  return merged;
}

std::pair<std::string, rt::Any> MapPossibleItemByKey(const rt::AnyMap& data, std::string_view key) {
  return utils::MapPossibleItemByKey(data, key);
}

}  // namespace yutil
