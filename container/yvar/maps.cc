#include "container/yvar/yvar.h"

namespace yvar {
namespace {

yvar::MapStrVar WrapValues(const rt::AnyMap& map) {
  if (map.Len() == 0) return nullptr;
  yvar::MapStrVar vars = yvar::MapStrVar::Make(map.Len());
  for (const auto& [key, value] : map) vars.Set(key, New(value));
  return vars;
}

}  // namespace

rt::AnyMap Var::Map(const rt::Strings& tags) const { return yconv::Map(Val(), tags); }
rt::AnyMap Var::MapDeep(const rt::Strings& tags) const { return yconv::MapDeep(Val(), tags); }
rt::AnyMap Var::MapStrAny() const { return yconv::Map(Val()); }
rt::Map<std::string, std::string> Var::MapStrStr(const rt::Strings& tags) const {
  return yconv::MapStrStr(Val(), tags);
}
rt::Map<std::string, std::string> Var::MapStrStrDeep(const rt::Strings& tags) const {
  return yconv::MapStrStrDeep(Val(), tags);
}
rt::Slice<rt::AnyMap> Var::Maps(const rt::Strings& tags) const { return yconv::Maps(Val(), tags); }
rt::Slice<rt::AnyMap> Var::MapsDeep(const rt::Strings& tags) const { return yconv::MapsDeep(Val(), tags); }
yvar::MapStrVar Var::MapStrVar(const rt::Strings& tags) const { return WrapValues(yconv::Map(Val(), tags)); }
yvar::MapStrVar Var::MapStrVarDeep(const rt::Strings& tags) const {
  return WrapValues(yconv::MapDeep(Val(), tags));
}

rt::error Var::MapToMap(const yconv::Pointer& pointer, const yconv::KeyMapping& mapping) const {
  return yconv::MapToMap(Val(), pointer, mapping);
}
rt::error Var::MapToMaps(const yconv::Pointer& pointer, const yconv::KeyMapping& mapping) const {
  return yconv::MapToMaps(Val(), pointer, mapping);
}
rt::error Var::MapToMapsDeep(const yconv::Pointer& pointer, const yconv::KeyMapping& mapping) const {
  return yconv::MapToMaps(Val(), pointer, mapping);
}
rt::error Var::Scan(const yconv::Pointer& pointer, const yconv::KeyMapping& mapping) const {
  return yconv::Scan(Val(), pointer, mapping);
}
rt::error Var::Struct(const yconv::Pointer& pointer, const yconv::KeyMapping& mapping) const {
  return yconv::Scan(Val(), pointer, mapping);
}
rt::error Var::Structs(const yconv::Pointer& pointer, const yconv::KeyMapping& mapping) const {
  return yconv::Scan(Val(), pointer, mapping);
}

}  // namespace yvar
