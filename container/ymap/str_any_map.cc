/*
 * Gives the map from text to any value its flip, JSON text, loading and deep copy, where loading
 * replaces the storage instead of merging.
 */
#include "container/ymap/ymap.h"
#include "util/yconv/yconv.h"

namespace ymap {

void StrAnyMap::Flip() {
  FlipBy([](const rt::Any& v) { return yconv::String(v); });
}

std::string StrAnyMap::String() const { return detail::TextOf(MarshalJSON()); }

rt::error StrAnyMap::UnmarshalValue(const rt::Any& value) {
  Replace(yconv::Map(value));
  return nullptr;
}

rt::Any StrAnyMap::DeepCopy() const { return rt::Any(StrAnyMap(DeepCopyData(), IsSafe())); }

}  // namespace ymap
