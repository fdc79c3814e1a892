/*
 * Converts the map of texts to and from other shapes; keys and values are both plain texts, so
 * flipping and widening need no conversion, just identity functions.
 */
#include "container/ymap/ymap.h"
#include "util/yconv/yconv.h"

namespace ymap {

rt::AnyMap StrStrMap::MapStrAny() const {
  return MapStrAnyBy([](const std::string& k) { return k; });
}

void StrStrMap::Flip() {
  FlipBy([](const std::string& v) { return v; });
}

std::string StrStrMap::String() const { return detail::TextOf(MarshalJSON()); }

rt::error StrStrMap::UnmarshalValue(const rt::Any& value) {
  Replace(yconv::MapStrStr(value));
  return nullptr;
}

rt::Any StrStrMap::DeepCopy() const { return rt::Any(StrStrMap(DeepCopyData(), IsSafe())); }

}  // namespace ymap
