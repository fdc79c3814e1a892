/*
 * Gives the held value as a list of some element type. Each method hands a conversion to Read,
 * which takes the value once, so a result comes from one state of the Var even if a safe one is
 * set meanwhile. Some names share a conversion: Floats runs the same one as Float64s, and Slice
 * and Array the same one as Interfaces.
 */
#include "container/yvar/yvar.h"
#include "util/yutil/yutil.h"

namespace yvar {

rt::Slice<rt::Int> Var::Ints() const { return Read(yconv::Ints); }
rt::Slice<std::int64_t> Var::Int64s() const { return Read(yconv::Int64s); }
rt::Slice<rt::Uint> Var::Uints() const { return Read(yconv::Uints); }
rt::Slice<std::uint64_t> Var::Uint64s() const { return Read(yconv::Uint64s); }
rt::Slice<float> Var::Float32s() const { return Read(yconv::Float32s); }
rt::Slice<double> Var::Float64s() const { return Read(yconv::Float64s); }
rt::Slice<double> Var::Floats() const { return Read(yconv::Float64s); }
rt::Strings Var::Strings() const { return Read(yconv::Strings); }
rt::AnyList Var::Interfaces() const { return Read(yconv::Interfaces); }
rt::AnyList Var::Slice() const { return Read(yconv::Interfaces); }
rt::AnyList Var::Array() const { return Read(yconv::Interfaces); }

yvar::Vars Var::Vars() const {
  const rt::AnyList list = Read(yconv::Interfaces);
  if (list.Len() == 0) return nullptr;
  yvar::Vars vars = yvar::Vars::Make(list.Len());
  // Each element Var has its own value, so calling Set on one leaves the held list as it was.
  for (std::size_t i = 0; i < list.Len(); ++i) vars[i] = New(list[i]);
  return vars;
}

rt::AnyList Var::ListItemValues(const rt::Any& key) const {
  return Read([&](const rt::Any& v) { return yutil::ListItemValues(v, key, rt::Any()); });
}

rt::AnyList Var::ListItemValuesUnique(const std::string& key) const {
  return Read([&](const rt::Any& v) { return yutil::ListItemValuesUnique(v, key, rt::Any()); });
}

}  // namespace yvar
