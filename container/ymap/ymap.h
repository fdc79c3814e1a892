// Hash maps that lock only when made safe: AnyAnyMap (keys of any type),
// IntAnyMap, StrAnyMap (the registry map) and StrStrMap.
//
//   ymap::StrAnyMap registry(true);
//   rt::Any db = registry.GetOrSetFuncLock("default", [] { return rt::Any(Open()); });
//   registry.GetVar("default").IsNil();   // false
//
// A copy of a map is a second handle on the same lock and storage. The
// get-or-set family never stores nil and lets a present entry win; the
// FuncLock forms run their factory under the write lock, the Func forms
// before taking it, and a Factory passed as a plain value is called under
// the write lock. Walk callbacks, LockFunc, RLockFunc and the factories run
// under the lock and must not call the same map. Every walk is in hash
// order and hands out keys and values as Any values, so that code holding
// any of the maps walks it through the method table ("Iterator"). ListMap
// (list_map.h) keeps insertion order.
#pragma once

#include <string>

#include "container/ymap/hash_map.h"
#include "container/ymap/list_map.h"
#include "internal/rt/method.h"
#include "internal/rt/record.h"

namespace ymap {

class AnyAnyMap : public detail::HashMap<rt::Any, rt::Any> {
 public:
  YX_RECORD(AnyAnyMap, "github.com/yondo/yx/container/ymap");
  using HashMap::HashMap;
  AnyAnyMap() = default;

  // The copy locks only when safe is true.
  AnyAnyMap Clone(bool safe = false) const { return AnyAnyMap(MapCopy(), safe); }
  // Keys become texts by yconv::String; 1 and "1" meet in one entry.
  rt::AnyMap MapStrAny() const;
  void Flip();
  void Merge(const AnyAnyMap& other) { HashMap::Merge(other); }
  bool IsSubOf(const AnyAnyMap& other) const { return HashMap::IsSubOf(other); }

  std::string String() const;
  // Always a JSON object.
  rt::Result<rt::Bytes> MarshalJSON() const;
  rt::error UnmarshalJSON(const rt::Bytes& b);
  rt::error UnmarshalValue(const rt::Any& value);
  rt::Any DeepCopy() const;

  YX_YMAP_HASH_MAP_METHODS;
  YX_YMAP_ANY_VALUE_METHODS;
  YX_YMAP_OWN_METHODS;
};

class IntAnyMap : public detail::HashMap<rt::Int, rt::Any> {
 public:
  YX_RECORD(IntAnyMap, "github.com/yondo/yx/container/ymap");
  using HashMap::HashMap;
  IntAnyMap() = default;

  IntAnyMap Clone() const { return IntAnyMap(MapCopy(), IsSafe()); }
  // Keys as decimal text.
  rt::AnyMap MapStrAny() const;
  // The values become keys by yconv::Int.
  void Flip();
  void Merge(const IntAnyMap& other) { HashMap::Merge(other); }
  bool IsSubOf(const IntAnyMap& other) const { return HashMap::IsSubOf(other); }

  std::string String() const;
  rt::Result<rt::Bytes> MarshalJSON() const;
  rt::error UnmarshalJSON(const rt::Bytes& b);
  // Text and bytes are decoded as JSON; other values convert by yconv::Map
  // with keys made integers.
  rt::error UnmarshalValue(const rt::Any& value);
  rt::Any DeepCopy() const;

  YX_YMAP_HASH_MAP_METHODS;
  YX_YMAP_ANY_VALUE_METHODS;
  YX_YMAP_OWN_METHODS;
};

class StrAnyMap : public detail::HashMap<std::string, rt::Any> {
 public:
  YX_RECORD(StrAnyMap, "github.com/yondo/yx/container/ymap");
  using HashMap::HashMap;
  StrAnyMap() = default;

  StrAnyMap Clone() const { return StrAnyMap(MapCopy(), IsSafe()); }
  rt::AnyMap MapStrAny() const { return Map(); }
  // The values become keys by yconv::String.
  void Flip();
  void Merge(const StrAnyMap& other) { HashMap::Merge(other); }
  bool IsSubOf(const StrAnyMap& other) const { return HashMap::IsSubOf(other); }

  std::string String() const;
  rt::Result<rt::Bytes> MarshalJSON() const { return MarshalStorage(); }
  rt::error UnmarshalJSON(const rt::Bytes& b) { return UnmarshalIntoStorage(b); }
  // The storage becomes yconv::Map of the value (a text-keyed map itself).
  rt::error UnmarshalValue(const rt::Any& value);
  rt::Any DeepCopy() const;

  YX_YMAP_HASH_MAP_METHODS;
  YX_YMAP_ANY_VALUE_METHODS;
  YX_YMAP_OWN_METHODS;
};

class StrStrMap : public detail::HashMap<std::string, std::string> {
 public:
  YX_RECORD(StrStrMap, "github.com/yondo/yx/container/ymap");
  using HashMap::HashMap;
  StrStrMap() = default;

  StrStrMap Clone() const { return StrStrMap(MapCopy(), IsSafe()); }
  rt::AnyMap MapStrAny() const;
  void Flip();
  void Merge(const StrStrMap& other) { HashMap::Merge(other); }
  bool IsSubOf(const StrStrMap& other) const { return HashMap::IsSubOf(other); }

  std::string String() const;
  rt::Result<rt::Bytes> MarshalJSON() const { return MarshalStorage(); }
  // Member values must be JSON strings.
  rt::error UnmarshalJSON(const rt::Bytes& b) { return UnmarshalIntoStorage(b); }
  // The storage becomes yconv::MapStrStr of the value.
  rt::error UnmarshalValue(const rt::Any& value);
  rt::Any DeepCopy() const;

  YX_YMAP_HASH_MAP_METHODS;
  YX_YMAP_OWN_METHODS;
};

// The constructors under their Go names.
inline AnyAnyMap New(bool safe = false) { return AnyAnyMap(safe); }
inline AnyAnyMap NewFrom(AnyAnyMap::Data data, bool safe = false) { return AnyAnyMap(std::move(data), safe); }
inline AnyAnyMap NewAnyAnyMap(bool safe = false) { return AnyAnyMap(safe); }
inline AnyAnyMap NewAnyAnyMapFrom(AnyAnyMap::Data data, bool safe = false) {
  return AnyAnyMap(std::move(data), safe);
}
inline IntAnyMap NewIntAnyMap(bool safe = false) { return IntAnyMap(safe); }
inline IntAnyMap NewIntAnyMapFrom(IntAnyMap::Data data, bool safe = false) {
  return IntAnyMap(std::move(data), safe);
}
inline StrAnyMap NewStrAnyMap(bool safe = false) { return StrAnyMap(safe); }
inline StrAnyMap NewStrAnyMapFrom(StrAnyMap::Data data, bool safe = false) {
  return StrAnyMap(std::move(data), safe);
}
inline StrStrMap NewStrStrMap(bool safe = false) { return StrStrMap(safe); }
inline StrStrMap NewStrStrMapFrom(StrStrMap::Data data, bool safe = false) {
  return StrStrMap(std::move(data), safe);
}

}  // namespace ymap
