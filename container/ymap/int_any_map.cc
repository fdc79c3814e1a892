/*
 * Converts a map with integer keys to and from JSON, text-keyed tables and other values; JSON is
 * decoded straight into the storage, while other values pass through yconv first.
 */
#include <string>

#include "container/ymap/ymap.h"
#include "internal/rt/slice.h"
#include "util/yconv/yconv.h"

namespace ymap {

rt::AnyMap IntAnyMap::MapStrAny() const {
  return MapStrAnyBy([](rt::Int k) { return std::to_string(static_cast<std::int64_t>(k)); });
}

void IntAnyMap::Flip() {
  // Values that give the same integer fall together, so {1: 5, 2: 5} flips to one entry under 5.
  FlipBy([](const rt::Any& v) { return yconv::Int(v); });
}

std::string IntAnyMap::String() const { return detail::TextOf(MarshalJSON()); }
rt::Result<rt::Bytes> IntAnyMap::MarshalJSON() const { return MarshalStorage(); }
rt::error IntAnyMap::UnmarshalJSON(const rt::Bytes& b) { return UnmarshalIntoStorage(b); }

rt::error IntAnyMap::UnmarshalValue(const rt::Any& value) {
  if (const auto* text = value.As<std::string>()) return UnmarshalIntoStorage(rt::BytesOf(*text));
  if (const auto* bytes = value.As<rt::Bytes>()) return UnmarshalIntoStorage(*bytes);
  rt::AnyMap converted = yconv::Map(value);
  // The lock is taken after the conversion, and existing entries stay unless a converted key
  // matches.
  std::unique_lock lock(mu_);
  if (data_.IsNil()) data_ = Data::Make();
  for (const auto& [k, v] : converted) data_.Set(yconv::Int(rt::Any(k)), v);
  return nullptr;
}

rt::Any IntAnyMap::DeepCopy() const { return rt::Any(IntAnyMap(DeepCopyData(), IsSafe())); }

}  // namespace ymap
