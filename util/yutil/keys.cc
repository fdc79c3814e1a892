#include "internal/reflection/reflection.h"
#include "internal/rt/value.h"
#include "util/yconv/yconv.h"
#include "util/yutil/yutil.h"

namespace yutil {

namespace {

// What the pointers lead to; a nil pointer stands for a zero value of what
// it points to (nothing, when that cannot be made).
rt::Value Pointee(rt::Value v) {
  while (v.kind() == rt::Kind::Ptr) {
    if (!v.IsNil()) {
      v = v.Elem().WithOwner(v);
    } else if (v.type()->elem->construct) {
      v = rt::Value::Zero(v.type()->elem);
    } else {
      return rt::Value();
    }
  }
  return v;
}

void AppendKeys(const rt::Value& value, rt::Strings& keys) {
  const rt::Value v = Pointee(value);
  if (v.kind() == rt::Kind::Map) {
    v.MapRange([&](const rt::Value& k, const rt::Value&) {
      keys.Append(yconv::String(reflection::ValueToInterface(k).value));
      return true;
    });
    return;
  }
  if (v.kind() != rt::Kind::Struct) return;
  for (std::size_t i = 0; i < v.NumField(); ++i) {
    if (v.FieldInfo(i).embedded) {
      AppendKeys(v.Field(i), keys);
    } else {
      keys.Append(v.FieldInfo(i).name);
    }
  }
}

}  // namespace

rt::Strings Keys(const rt::Any& map_or_struct) {
  auto keys = rt::Strings::Make(0);
  if (const rt::AnyMap* map = map_or_struct.As<rt::AnyMap>()) {
    for (const auto& [key, value] : *map) keys.Append(key);
    return keys;
  }
  AppendKeys(rt::Value::At(map_or_struct.type(), const_cast<void*>(map_or_struct.data()), false), keys);
  return keys;
}

}  // namespace yutil
