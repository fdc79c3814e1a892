// Go's conversion of a float to an integer type, defined for every input.
//
// Go truncates toward zero and leaves values the target cannot hold to the
// platform; these are the results of Go on amd64, whose conversions go
// through the processor's 32- and 64-bit truncating conversions (which give
// the minimum of their width for NaN and out-of-range values):
//   int, int64                 the 64-bit conversion: NaN, +-Inf and values out of
//                              range give -9223372036854775808;
//   int32                      the 32-bit conversion: they give -2147483648;
//   int8, int16, uint8, uint16 the 32-bit conversion, then its low bits
//                              (300.7 to int8 is 44, -1 to uint8 is 255, NaN 0);
//   uint32                     the 64-bit conversion, then its low 32 bits;
//   uint, uint64, uintptr      the 64-bit conversion below 2^63, else of the value
//                              less 2^63 with the top bit set: negative values from
//                              -2^63 wrap (-1 gives 2^64-1); NaN, infinities and the
//                              other values out of range give 2^63.
#pragma once

#include <cstdint>

#include "internal/rt/kind.h"

namespace rt {

// The conversion of f to an integer of kind `to`, as 64 bits (sign-extended
// for signed kinds) that the target's width then truncates.
std::uint64_t FloatToInteger(double f, Kind to);

}  // namespace rt
