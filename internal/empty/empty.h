// Emptiness and nil tests shared by conversion, variants, containers,
// validation and the database layer.
//
//   empty::IsEmpty(rt::Any(0));              // true
//   empty::IsEmpty(rt::AnyList{});            // true
//   empty::IsNil(rt::Any(rt::Ptr<int64_t>()));  // true: a nil pointer
#pragma once

#include "internal/rt/value.h"

namespace empty {

// Whether the value is empty: nothing; a zero number, false, an empty text;
// an empty or nil list or map; a nil pointer, function or interface; a time
// value (a type with IsZero and Date) that is zero; a value whose String,
// Interfaces or MapStrAny gives nothing; a record whose fields
// are all empty. A fixed-size array is empty only when its length is zero;
// complex numbers are never empty.
bool IsEmpty(const rt::Any& value);

// Whether the value is nil: nothing, or a nil map, list, function, interface
// or pointer. With traceSource, a pointer is followed through pointers and
// is nil when the walk ends at a nil pointer.
bool IsNil(const rt::Any& value, bool traceSource = false);
// The same for the value a reflected value reflects; the invalid value is nil.
bool IsNil(const rt::Value& value, bool traceSource = false);

}  // namespace empty
