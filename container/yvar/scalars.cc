#include "container/yvar/yvar.h"

namespace yvar {

rt::Bytes Var::Bytes() const { return yconv::Bytes(Val()); }
std::string Var::String() const { return yconv::String(Val()); }
bool Var::Bool() const { return yconv::Bool(Val()); }
rt::Int Var::Int() const { return yconv::Int(Val()); }
std::int8_t Var::Int8() const { return yconv::Int8(Val()); }
std::int16_t Var::Int16() const { return yconv::Int16(Val()); }
rt::Int32 Var::Int32() const { return yconv::Int32(Val()); }
std::int64_t Var::Int64() const { return yconv::Int64(Val()); }
rt::Uint Var::Uint() const { return yconv::Uint(Val()); }
std::uint8_t Var::Uint8() const { return yconv::Uint8(Val()); }
std::uint16_t Var::Uint16() const { return yconv::Uint16(Val()); }
rt::Uint32 Var::Uint32() const { return yconv::Uint32(Val()); }
std::uint64_t Var::Uint64() const { return yconv::Uint64(Val()); }
float Var::Float32() const { return yconv::Float32(Val()); }
double Var::Float64() const { return yconv::Float64(Val()); }
ytime::Duration Var::Duration() const { return yconv::Duration(Val()); }
ytime::StdTime Var::Time(const rt::Strings& format) const { return yconv::Time(Val(), format); }
rt::Ptr<ytime::Time> Var::YTime(const rt::Strings& format) const { return yconv::YTime(Val(), format); }

}  // namespace yvar
