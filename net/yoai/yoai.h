// What the framework's OpenAPI model sets up when the program starts; the
// document generation itself is not part of this program.
#pragma once

#include <map>
#include <string>

namespace yoai {

// Short names in field tags and the OpenAPI field names they stand for:
// "d" default, "sm" and "sum" summary, "dc" and "des" description,
// "eg" example, "egs" examples, "ed" externalDocs.
const std::map<std::string, std::string, std::less<>>& ShortTypeMapForTag();

}  // namespace yoai
