// Walking the document's tree by pattern segments.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "internal/rt/any.h"
#include "internal/rt/error.h"

namespace yjson::detail {

// The pattern cut at every split character.
std::vector<std::string_view> Segments(std::string_view pattern, char split);

// The list index a segment stands for: false when the segment is not a
// decimal integer.
bool ListIndex(std::string_view segment, std::int64_t* index);

// The value the segment selects inside value: a map entry by exact key, a
// list element by a numeric segment within the list; null otherwise.
const rt::Any* Child(const rt::Any& value, std::string_view segment);

// Stores value at the segments below root, creating maps and lists on the
// way; the segments have been checked by CheckSetPath.
void SetPath(rt::Any& root, const std::vector<std::string_view>& segments, const rt::Any& value);
// Fails, before anything changes, when a segment that would index a list
// is not an integer or lies outside the indexes a document allows.
rt::error CheckSetPath(const rt::Any& root, const std::vector<std::string_view>& segments, std::string_view pattern);
// Removes the map entry or list element at the segments; a path that does
// not exist changes nothing. Fails on a segment that meets a list as a
// number but is not an integer.
rt::error RemovePath(rt::Any& root, const std::vector<std::string_view>& segments);

}  // namespace yjson::detail
