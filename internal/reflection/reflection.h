// Reflection helpers: a value's kind before and after following pointers,
// and reading a reflected value back as a plain value.
#pragma once

#include "internal/rt/value.h"

namespace reflection {

struct OriginValueAndKindOutput {
  rt::Value InputValue;
  rt::Kind InputKind = rt::Kind::Invalid;
  rt::Value OriginValue;  // reached by following pointers; holds the input's storage
  rt::Kind OriginKind = rt::Kind::Invalid;
};

struct OriginTypeAndKindOutput {
  const rt::Type* InputType = nullptr;
  rt::Kind InputKind = rt::Kind::Invalid;
  const rt::Type* OriginType = nullptr;  // reached by following pointer types
  rt::Kind OriginKind = rt::Kind::Invalid;
};

// The value and its kind, then what it points to through any number of
// pointers; a nil pointer on the way ends the walk at the invalid value.
OriginValueAndKindOutput OriginValueAndKind(const rt::Any& value);
OriginValueAndKindOutput OriginValueAndKind(const rt::Value& value);

// The value's type and kind, then the type reached by following pointer
// types (a nil pointer still leads to its pointed-to type). A type may be
// given itself. Nothing gives empty fields.
OriginTypeAndKindOutput OriginTypeAndKind(const rt::Any& value);
OriginTypeAndKindOutput OriginTypeAndKind(const rt::Value& value);
OriginTypeAndKindOutput OriginTypeAndKind(const rt::Type* type);

struct Interfaced {
  rt::Any value;
  bool ok = false;
};

// The reflected value as a plain value. A value that may not be read as a
// whole (reached through an unexported field) still gives its scalar: any
// signed integer as int64, any unsigned one as uint64, floats as float64,
// complex numbers as complex128, booleans and texts as they are; interfaces
// and pointers give what they hold. Anything else gives {nil, false}.
Interfaced ValueToInterface(const rt::Value& value);

// What the value holds, seen through any number of pointers and
// interfaces; the invalid value where a nil one ends the walk. The result
// borrows from value, as every reached value does.
rt::Value HeldValue(rt::Value value);

}  // namespace reflection
