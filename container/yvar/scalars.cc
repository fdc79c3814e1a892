/*
 * Reads the held value as one scalar: bytes, text, a truth value, a number, a duration or a time.
 * Each method passes a yconv conversion to Read and stores nothing, so the value is converted
 * afresh on every call.
 */
#include "container/yvar/yvar.h"

namespace yvar {

rt::Bytes Var::Bytes() const { return Read(yconv::Bytes); }
std::string Var::String() const { return Read(yconv::String); }
bool Var::Bool() const { return Read(yconv::Bool); }
rt::Int Var::Int() const { return Read(yconv::Int); }
std::int8_t Var::Int8() const { return Read(yconv::Int8); }
std::int16_t Var::Int16() const { return Read(yconv::Int16); }
rt::Int32 Var::Int32() const { return Read(yconv::Int32); }
std::int64_t Var::Int64() const { return Read(yconv::Int64); }
rt::Uint Var::Uint() const { return Read(yconv::Uint); }
std::uint8_t Var::Uint8() const { return Read(yconv::Uint8); }
std::uint16_t Var::Uint16() const { return Read(yconv::Uint16); }
rt::Uint32 Var::Uint32() const { return Read(yconv::Uint32); }
std::uint64_t Var::Uint64() const { return Read(yconv::Uint64); }
float Var::Float32() const { return Read(yconv::Float32); }
double Var::Float64() const { return Read(yconv::Float64); }
ytime::Duration Var::Duration() const { return Read(yconv::Duration); }
// A lambda carries format along, since Read calls its function with the held value alone.
ytime::StdTime Var::Time(const rt::Strings& format) const { return Read([&](const rt::Any& v) { return yconv::Time(v, format); }); }
rt::Ptr<ytime::Time> Var::YTime(const rt::Strings& format) const { return Read([&](const rt::Any& v) { return yconv::YTime(v, format); }); }

}  // namespace yvar
