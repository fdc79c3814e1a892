/*
 * Reads the held value as maps, or fills a caller's target from it. Each method wraps a yconv call
 * in a lambda and gives it to Read, which runs it on the held value before returning; that is why
 * the lambdas may capture tags, pointer and mapping by reference. The fillers hand the
 * conversion's error straight back.
 */
#include "container/yvar/yvar.h"

namespace yvar {
namespace {

// Only the top level is wrapped: a nested map stays a plain value inside its Var. For
// {"a":"1","b":{"c":2}} the result has two Vars, and the one under b holds the inner map.
yvar::MapStrVar WrapValues(const rt::AnyMap& map) {
  if (map.Len() == 0) return nullptr;
  yvar::MapStrVar vars = yvar::MapStrVar::Make(map.Len());
  for (const auto& [key, value] : map) vars.Set(key, New(value));
  return vars;
}

}  // namespace

rt::AnyMap Var::Map(const rt::Strings& tags) const { return Read([&](const rt::Any& v) { return yconv::Map(v, tags); }); }
rt::AnyMap Var::MapDeep(const rt::Strings& tags) const { return Read([&](const rt::Any& v) { return yconv::MapDeep(v, tags); }); }
rt::AnyMap Var::MapStrAny() const { return Read([](const rt::Any& v) { return yconv::Map(v); }); }
rt::Map<std::string, std::string> Var::MapStrStr(const rt::Strings& tags) const {
  return Read([&](const rt::Any& v) { return yconv::MapStrStr(v, tags); });
}
rt::Map<std::string, std::string> Var::MapStrStrDeep(const rt::Strings& tags) const {
  return Read([&](const rt::Any& v) { return yconv::MapStrStrDeep(v, tags); });
}
rt::Slice<rt::AnyMap> Var::Maps(const rt::Strings& tags) const { return Read([&](const rt::Any& v) { return yconv::Maps(v, tags); }); }
rt::Slice<rt::AnyMap> Var::MapsDeep(const rt::Strings& tags) const { return Read([&](const rt::Any& v) { return yconv::MapsDeep(v, tags); }); }
yvar::MapStrVar Var::MapStrVar(const rt::Strings& tags) const { return Read([&](const rt::Any& v) { return WrapValues(yconv::Map(v, tags)); }); }
yvar::MapStrVar Var::MapStrVarDeep(const rt::Strings& tags) const {
  return Read([&](const rt::Any& v) { return WrapValues(yconv::MapDeep(v, tags)); });
}

rt::error Var::MapToMap(const yconv::Pointer& pointer, const yconv::KeyMapping& mapping) const {
  return Read([&](const rt::Any& v) { return yconv::MapToMap(v, pointer, mapping); });
}
rt::error Var::MapToMaps(const yconv::Pointer& pointer, const yconv::KeyMapping& mapping) const {
  return Read([&](const rt::Any& v) { return yconv::MapToMaps(v, pointer, mapping); });
}
rt::error Var::MapToMapsDeep(const yconv::Pointer& pointer, const yconv::KeyMapping& mapping) const {
  return Read([&](const rt::Any& v) { return yconv::MapToMaps(v, pointer, mapping); });
}
// What gets filled follows from the target, not from the method's name: Struct and Structs run
// this same yconv::Scan call, so a pointer to a record and one to a slice of records can go
// through any of the three.
rt::error Var::Scan(const yconv::Pointer& pointer, const yconv::KeyMapping& mapping) const {
  return Read([&](const rt::Any& v) { return yconv::Scan(v, pointer, mapping); });
}
rt::error Var::Struct(const yconv::Pointer& pointer, const yconv::KeyMapping& mapping) const {
  return Read([&](const rt::Any& v) { return yconv::Scan(v, pointer, mapping); });
}
rt::error Var::Structs(const yconv::Pointer& pointer, const yconv::KeyMapping& mapping) const {
  return Read([&](const rt::Any& v) { return yconv::Scan(v, pointer, mapping); });
}

}  // namespace yvar
