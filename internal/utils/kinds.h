// Kind tests.
#pragma once

#include "internal/empty/empty.h"
#include "internal/rt/any.h"

namespace utils {

// A fixed-size array or a list, itself or through one pointer.
bool IsArray(const rt::Any& value);
// A fixed-size array or a list, after following any number of pointers.
bool IsSlice(const rt::Any& value);
// A map, after following any number of pointers.
bool IsMap(const rt::Any& value);
// The type, after following pointer types, is a record (a nil pointer to a
// record counts).
bool IsStruct(const rt::Any& value);
// Exactly a built-in signed integer type (int, int8 ... int64) or a pointer
// to one; named types over them do not count.
bool IsInt(const rt::Any& value);
// The same for uint, uint8 ... uint64 (not uintptr).
bool IsUint(const rt::Any& value);
// The same for float32 and float64.
bool IsFloat(const rt::Any& value);

// The shared emptiness and nil tests.
inline bool IsEmpty(const rt::Any& value) { return empty::IsEmpty(value); }
inline bool IsNil(const rt::Any& value) { return empty::IsNil(value); }

}  // namespace utils
