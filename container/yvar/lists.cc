#include "container/yvar/yvar.h"

namespace yvar {

rt::Slice<rt::Int> Var::Ints() const { return yconv::Ints(Val()); }
rt::Slice<std::int64_t> Var::Int64s() const { return yconv::Int64s(Val()); }
rt::Slice<rt::Uint> Var::Uints() const { return yconv::Uints(Val()); }
rt::Slice<std::uint64_t> Var::Uint64s() const { return yconv::Uint64s(Val()); }
rt::Slice<float> Var::Float32s() const { return yconv::Float32s(Val()); }
rt::Slice<double> Var::Float64s() const { return yconv::Float64s(Val()); }
rt::Slice<double> Var::Floats() const { return yconv::Float64s(Val()); }
rt::Strings Var::Strings() const { return yconv::Strings(Val()); }
rt::AnyList Var::Interfaces() const { return yconv::Interfaces(Val()); }
rt::AnyList Var::Slice() const { return yconv::Interfaces(Val()); }
rt::AnyList Var::Array() const { return yconv::Interfaces(Val()); }

yvar::Vars Var::Vars() const {
  const rt::AnyList list = yconv::Interfaces(Val());
  if (list.Len() == 0) return nullptr;
  yvar::Vars vars = yvar::Vars::Make(list.Len());
  for (std::size_t i = 0; i < list.Len(); ++i) vars[i] = New(list[i]);
  return vars;
}

}  // namespace yvar
