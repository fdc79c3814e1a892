/*
 * Converts a double to an integer, checking the range before each cast because C++ leaves
 * out-of-range casts undefined.
 */
#include "internal/rt/float_to_int.h"

#include <limits>

namespace rt {

namespace {

constexpr double kTwo31 = 2147483648.0;
constexpr double kTwo63 = 9223372036854775808.0;

// The processor's truncating conversions (CVTTSD2SL, CVTTSD2SQ); the range
// tests are false for NaN.
std::int32_t Truncate32(double f) {
  // Exclusive at one below the minimum, so -2147483648.9 still truncates to -2147483648.
  if (f > -kTwo31 - 1 && f < kTwo31) return static_cast<std::int32_t>(f);
  return std::numeric_limits<std::int32_t>::min();
}

std::int64_t Truncate64(double f) {
  // A double cannot hold -2^63 - 1, so this lower bound is -2^63 itself, inclusive.
  if (f >= -kTwo63 && f < kTwo63) return static_cast<std::int64_t>(f);
  return std::numeric_limits<std::int64_t>::min();
}

}  // namespace

std::uint64_t FloatToInteger(double f, Kind to) {
  switch (to) {
    case Kind::Int8: case Kind::Int16: case Kind::Int32: case Kind::Uint8: case Kind::Uint16:
      return static_cast<std::uint64_t>(static_cast<std::int64_t>(Truncate32(f)));
    case Kind::Int: case Kind::Int64: case Kind::Uint32:
      return static_cast<std::uint64_t>(Truncate64(f));
    default:
      if (f < kTwo63) return static_cast<std::uint64_t>(Truncate64(f));
      // NaN fails the test above and lands here; its minimum is just the top bit, giving 2^63.
      return static_cast<std::uint64_t>(Truncate64(f - kTwo63)) | (std::uint64_t{1} << 63);
  }
}

}  // namespace rt
