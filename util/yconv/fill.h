// The shared parts of record filling, map filling and the conversion by
// type name, which call each other.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "internal/rt/value.h"
#include "util/yconv/json_text.h"
#include "util/yconv/yconv.h"

namespace yconv::detail {

using Mapping = rt::Map<std::string, std::string>;

// Where a filling writes: Pointer's parts, or a handle made inside.
struct Target {
  enum class Form { kNil, kPointer, kHandle, kOther };
  Form form = Form::kNil;
  rt::Value elem;    // kPointer: the pointed-to value (invalid for a nil pointer)
  rt::Value ptr;     // kPointer given as an rt::Ptr: the pointer itself
  rt::Value handle;  // kHandle
  rt::Any other;     // kOther: the value given instead of a pointer

  static Target Handle(const rt::Value& v) {
    Target t;
    t.form = Form::kHandle;
    t.handle = v;
    return t;
  }
  static Target Of(const Pointer& p);
};

// The input of the conversion by type name.
struct ConvertInput {
  rt::Any from;
  std::string_view to_type_name;
  rt::Value refer;  // invalid: no reference
  rt::AnyList extra;
};

rt::Any DoConvert(const ConvertInput& in);
// DoConvert, stored into target by Go's assignment rules; a result of
// another type throws.
void DoConvertWithReflectValueSet(const rt::Value& target, const ConvertInput& in);

rt::error DoStruct(const rt::Any& params, const Target& pointer, const Mapping& mapping, std::string_view priority_tag);
rt::error DoStructs(const rt::Any& params, const Target& pointer, const Mapping& mapping,
                    std::string_view priority_tag);
rt::error DoMapToMap(const rt::Any& params, const Target& pointer, const Mapping& mapping);
rt::error DoMapToMaps(const rt::Any& params, const Target& pointer, const Mapping& mapping);

// One record field bound from one value, as record filling binds it; a
// panic on the way retries the value with the per-kind binder, whose
// failure is wrapped as "error binding value to attribute" and name.
rt::error BindField(const rt::Value& field, const std::string& name, const rt::Any& value, const Mapping& mapping);
// The per-kind binder.
rt::error BindVarToReflectValue(const rt::Value& target, const rt::Any& value, const Mapping& mapping);
// The hooks UnmarshalValue, UnmarshalText, UnmarshalJSON and Set of the
// target: (their error, whether one took the value).
std::pair<rt::error, bool> BindWithHooks(const rt::Value& target, const rt::Any& value);

// A panic's value as the fillers' error: an error with a stack as it is,
// anything else CodeInternalError with the value's "%+v" text.
rt::error PanicError(const rt::Any& value);
// Runs f, turning a panic (or a fault of the runtime layer) into that error.
rt::error Recover(const std::function<rt::error()>& f);

// Text or []byte holding one JSON value decoded into the target: for a
// pointer into what it points to (not for a nil one), for an addressable
// value into it. (its error, whether it was decoded). A value with an
// Interface method is checked by what that gives.
std::pair<rt::error, bool> JSONCheck(const rt::Any& params, const Target& pointer);

// JSON data decoded into the target the way the fillers decode it: into
// what a pointer points to, into what a handle of a pointer points to, and
// into a value given instead of a pointer (the decoder's error). With
// for_record, as record filling does, a handle of a nil pointer takes
// nothing and an addressable handle of anything else takes the data.
// False when the target takes nothing; err is the decoder's.
bool DecodeJSONInto(const rt::Bytes& data, const Target& pointer, bool for_record, rt::error& err);

// Go's panic text of a conversion that does not exist.
std::string ConvertFailure(const rt::Type* from, const rt::Type* to);

// The name the conversion by type name knows a type by: its bare name
// when named, else its full type text.
std::string TypeName(const rt::Type* t);

}  // namespace yconv::detail
