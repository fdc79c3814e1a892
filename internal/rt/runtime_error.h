// Go's run-time faults. Each function throws the framework's panic carrying
// a runtime.Error value whose Error() is Go's text, so a fault reads the
// same whichever handle or value path reaches it. The checks that lead here
// are one branch on the fast path; these are the cold paths, out of line.
#pragma once

#include <cstddef>

#include "internal/rt/error.h"

namespace rt {

struct Type;

// Go's runtime.Error: the class of every run-time panic value (probe with
// dynamic_cast). %T gives Go's own type of each: "runtime.boundsError",
// "runtime.plainError", "runtime.errorString", "*runtime.TypeAssertionError".
class RuntimeError : public ErrorBase {};

// a[i] past the end: "runtime error: index out of range [5] with length 3".
[[noreturn]] void PanicIndex(std::size_t i, std::size_t len);
// s[lo:hi] with hi past the capacity:
// "runtime error: slice bounds out of range [:7] with capacity 4".
[[noreturn]] void PanicSliceCap(std::size_t hi, std::size_t cap);
// s[lo:hi] with lo past hi: "runtime error: slice bounds out of range [5:3]".
[[noreturn]] void PanicSliceOrder(std::size_t lo, std::size_t hi);
// m[k] = v on a nil map: "assignment to entry in nil map".
[[noreturn]] void PanicNilMapWrite();
// *p with p nil: "runtime error: invalid memory address or nil pointer dereference".
[[noreturn]] void PanicNilDereference();
// x.(T) failing on a value x of interface type iface whose dynamic type is
// concrete (null when x is nil):
// "interface conversion: interface {} is string, not int".
[[noreturn]] void PanicTypeAssertion(const Type* iface, const Type* concrete, const Type* asserted);
// == on values of type t: "runtime error: comparing uncomparable type []int".
[[noreturn]] void PanicUncomparable(const Type* t);
// A map key of type t: "runtime error: hash of unhashable type []int".
[[noreturn]] void PanicUnhashable(const Type* t);

}  // namespace rt
