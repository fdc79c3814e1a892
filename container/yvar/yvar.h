// The variant value: one value of any type, handed out converted to
// whatever the caller asks for.
//
//   auto v = yvar::New("42");
//   v->Int();                  // 42
//   v->Strings();              // ["42"]
//   v->Set(3.5);               // "42", the value held before
//   yconv::Int64(rt::Any(*v)); // 3: the conversions ask the Var itself
//
// Every typed read takes the held value once and converts it once. A safe
// Var keeps its value in an atomic cell, so it may be read and written
// from several tasks at once; an unsafe one must not be written while
// others read it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "container/ytype/ytype.h"
#include "internal/rt/any.h"
#include "internal/rt/map.h"
#include "internal/rt/method.h"
#include "internal/rt/ptr.h"
#include "internal/rt/record.h"
#include "internal/rt/scalar.h"
#include "internal/rt/slice.h"
#include "os/ytime/ytime.h"
#include "util/yconv/yconv.h"

namespace yvar {

class Var;
using Vars = rt::Slice<rt::Ptr<Var>>;
using MapStrVar = rt::Map<std::string, rt::Ptr<Var>>;

class Var {
 public:
  YX_RECORD(Var, "github.com/yondo/yx/container/yvar");
  Var() = default;
  // A safe Var holds its value in a ytype::Interface cell.
  explicit Var(const rt::Any& value, bool safe = false);

  rt::Any Val() const;
  rt::Any Interface() const { return Val(); }
  // The value held before.
  rt::Any Set(const rt::Any& value);
  bool IsSafe() const { return static_cast<bool>(cell_); }

  // The same safety; Clone shares the held value, Copy and DeepCopy hold a
  // deep copy of it.
  rt::Ptr<Var> Clone() const;
  rt::Ptr<Var> Copy() const;
  rt::Any DeepCopy() const { return rt::Any(Copy()); }

  rt::Result<rt::Bytes> MarshalJSON() const;
  // Numbers are kept as their text; on a decoding error the value is left
  // as it was.
  rt::error UnmarshalJSON(const rt::Bytes& data);
  rt::error UnmarshalValue(const rt::Any& value);

  // Nil without following pointers.
  bool IsNil() const;
  bool IsEmpty() const;
  // Exactly a built-in integer (float) type or a pointer to one; named
  // types over them do not count.
  bool IsInt() const;
  bool IsUint() const;
  bool IsFloat() const;
  bool IsSlice() const;
  bool IsMap() const;
  bool IsStruct() const;

  // ---- scalars, through the same-named conversions ----
  rt::Bytes Bytes() const;
  std::string String() const;
  bool Bool() const;
  rt::Int Int() const;
  std::int8_t Int8() const;
  std::int16_t Int16() const;
  rt::Int32 Int32() const;
  std::int64_t Int64() const;
  rt::Uint Uint() const;
  std::uint8_t Uint8() const;
  std::uint16_t Uint16() const;
  rt::Uint32 Uint32() const;
  std::uint64_t Uint64() const;
  float Float32() const;
  double Float64() const;
  ytime::Duration Duration() const;
  // Only the first format is used.
  ytime::StdTime Time(const rt::Strings& format = {}) const;
  rt::Ptr<ytime::Time> YTime(const rt::Strings& format = {}) const;

  // ---- lists ----
  rt::Slice<rt::Int> Ints() const;
  rt::Slice<std::int64_t> Int64s() const;
  rt::Slice<rt::Uint> Uints() const;
  rt::Slice<std::uint64_t> Uint64s() const;
  rt::Slice<float> Float32s() const;
  rt::Slice<double> Float64s() const;
  rt::Slice<double> Floats() const;
  rt::Strings Strings() const;
  rt::AnyList Interfaces() const;
  rt::AnyList Slice() const;
  rt::AnyList Array() const;
  // Each element in a new unsafe Var; nil for an empty list.
  yvar::Vars Vars() const;
  // The values under key of the maps or records in a held list, all or
  // each only once.
  rt::AnyList ListItemValues(const rt::Any& key) const;
  rt::AnyList ListItemValuesUnique(const std::string& key) const;

  // ---- maps ----
  rt::AnyMap Map(const rt::Strings& tags = {}) const;
  rt::AnyMap MapDeep(const rt::Strings& tags = {}) const;
  rt::AnyMap MapStrAny() const;
  rt::Map<std::string, std::string> MapStrStr(const rt::Strings& tags = {}) const;
  rt::Map<std::string, std::string> MapStrStrDeep(const rt::Strings& tags = {}) const;
  rt::Slice<rt::AnyMap> Maps(const rt::Strings& tags = {}) const;
  rt::Slice<rt::AnyMap> MapsDeep(const rt::Strings& tags = {}) const;
  // Each value in a new unsafe Var; nil for an empty map.
  yvar::MapStrVar MapStrVar(const rt::Strings& tags = {}) const;
  yvar::MapStrVar MapStrVarDeep(const rt::Strings& tags = {}) const;

  // ---- filling ----
  rt::error MapToMap(const yconv::Pointer& pointer, const yconv::KeyMapping& mapping = {}) const;
  rt::error MapToMaps(const yconv::Pointer& pointer, const yconv::KeyMapping& mapping = {}) const;
  rt::error MapToMapsDeep(const yconv::Pointer& pointer, const yconv::KeyMapping& mapping = {}) const;
  rt::error Scan(const yconv::Pointer& pointer, const yconv::KeyMapping& mapping = {}) const;
  rt::error Struct(const yconv::Pointer& pointer, const yconv::KeyMapping& mapping = {}) const;
  rt::error Structs(const yconv::Pointer& pointer, const yconv::KeyMapping& mapping = {}) const;


  // The methods above whose signatures the method table can hold (the
  // fillers take a yconv::Pointer, which is no Go type), so that templates
  // and conversions call them by name.
  YX_METHOD(Array);
  YX_METHOD(Bool);
  YX_METHOD(Bytes);
  YX_METHOD(Clone);
  YX_METHOD(Copy);
  YX_METHOD(DeepCopy);
  YX_METHOD(Duration);
  YX_METHOD(Float32);
  YX_METHOD(Float32s);
  YX_METHOD(Float64);
  YX_METHOD(Float64s);
  YX_METHOD(Floats);
  YX_METHOD(Int);
  YX_METHOD(Int16);
  YX_METHOD(Int32);
  YX_METHOD(Int64);
  YX_METHOD(Int64s);
  YX_METHOD(Int8);
  YX_METHOD(Interface);
  YX_METHOD(Interfaces);
  YX_METHOD(Ints);
  YX_METHOD(IsEmpty);
  YX_METHOD(IsFloat);
  YX_METHOD(IsInt);
  YX_METHOD(IsMap);
  YX_METHOD(IsNil);
  YX_METHOD(IsSlice);
  YX_METHOD(IsStruct);
  YX_METHOD(IsUint);
  YX_METHOD(ListItemValues);
  YX_METHOD(ListItemValuesUnique);
  YX_METHOD(Map);
  YX_METHOD(MapDeep);
  YX_METHOD(MapStrAny);
  YX_METHOD(MapStrStr);
  YX_METHOD(MapStrStrDeep);
  YX_METHOD(MapStrVar);
  YX_METHOD(MapStrVarDeep);
  YX_METHOD(Maps);
  YX_METHOD(MapsDeep);
  YX_METHOD(MarshalJSON);
  YX_METHOD(Set);
  YX_METHOD(Slice);
  YX_METHOD(String);
  YX_METHOD(Strings);
  YX_METHOD(Time);
  YX_METHOD(Uint);
  YX_METHOD(Uint16);
  YX_METHOD(Uint32);
  YX_METHOD(Uint64);
  YX_METHOD(Uint64s);
  YX_METHOD(Uint8);
  YX_METHOD(Uints);
  YX_METHOD(UnmarshalJSON);
  YX_METHOD(UnmarshalValue);
  YX_METHOD(Val);
  YX_METHOD(Vars);
  YX_METHOD(YTime);

 private:
  // f applied to the held value where it lies, read once.
  template <class F>
  auto Read(F f) const {
    if (!cell_) return f(value_);
    const std::shared_ptr<const rt::Any> held = cell_->Load();
    return held ? f(*held) : f(rt::Any());
  }

  rt::Any value_;                      // unsafe: the held value
  rt::Ptr<ytype::Interface> cell_;     // safe: the cell that holds it
};

// A new Var holding value; safe when asked.
inline rt::Ptr<Var> New(const rt::Any& value, bool safe = false) { return rt::New<Var>(value, safe); }

}  // namespace yvar
