/*
 * Converts a map with keys of any type to and from JSON by way of a text-keyed table, so a key 1
 * written out comes back as the text "1".
 */
#include "container/ymap/ymap.h"
#include "util/yconv/yconv.h"

namespace ymap {

rt::AnyMap AnyAnyMap::MapStrAny() const {
  return MapStrAnyBy([](const rt::Any& k) { return yconv::String(k); });
}

void AnyAnyMap::Flip() {
  // Entries with equal values fall together: {1: "a", 2: "a"} flips to one entry, whose value is
  // the key visited last.
  FlipBy([](const rt::Any& v) { return v; });
}

std::string AnyAnyMap::String() const { return detail::TextOf(MarshalJSON()); }

rt::Result<rt::Bytes> AnyAnyMap::MarshalJSON() const {
  rt::AnyMap texts = yconv::Map(rt::Any(Map()));
  // A nil table would be written as null; the empty one is written as {}.
  if (texts.IsNil()) texts = rt::AnyMap::Make();
  return detail::MarshalData(rt::Any(texts));
}

// Decoded apart first, so a failure or null leaves the entries as they were.
rt::error AnyAnyMap::UnmarshalJSON(const rt::Bytes& b) {
  rt::AnyMap decoded;
  rt::error err = detail::UnmarshalData(b, &decoded);
  std::unique_lock lock(mu_);
  if (data_.IsNil()) data_ = Data::Make();
  if (err) return err;
  for (const auto& [k, v] : decoded) data_.Set(rt::Any(k), v);
  return nullptr;
}

rt::error AnyAnyMap::UnmarshalValue(const rt::Any& value) {
  rt::AnyMap converted = yconv::Map(value);
  std::unique_lock lock(mu_);
  if (data_.IsNil()) data_ = Data::Make();
  for (const auto& [k, v] : converted) data_.Set(rt::Any(k), v);
  return nullptr;
}

rt::Any AnyAnyMap::DeepCopy() const { return rt::Any(AnyAnyMap(DeepCopyData(), IsSafe())); }

}  // namespace ymap
