/*
 * Reads integers and floats back from byte strings of any length. A decoder first brings its input
 * to the exact width with the fill function of its byte order, then folds those bytes into an
 * unsigned integer; signed and float results are the same bits reinterpreted. The functions that
 * name no byte order forward to the little-endian ones.
 */
#include <algorithm>
#include <bit>

#include "encoding/ybinary/ybinary.h"

namespace ybinary {
namespace {

// Needs at least n bytes in b and n no larger than 8; the fill functions provide the length.
std::uint64_t ReadLe(const rt::Bytes& b, std::size_t n) {
  std::uint64_t u = 0;
  for (std::size_t i = 0; i < n; ++i) u |= static_cast<std::uint64_t>(b[i]) << (8 * i);
  return u;
}

std::uint64_t ReadBe(const rt::Bytes& b, std::size_t n) {
  std::uint64_t u = 0;
  for (std::size_t i = 0; i < n; ++i) u = (u << 8) | b[i];
  return u;
}

}  // namespace

rt::Bytes LeFillUpSize(const rt::Bytes& b, std::size_t n) {
  if (b.Len() >= n) return b.Sub(0, n);
  rt::Bytes c = rt::Bytes::Make(n);
  std::copy(b.begin(), b.end(), c.begin());
  return c;
}

rt::Bytes BeFillUpSize(const rt::Bytes& b, std::size_t n) {
  if (b.Len() >= n) return b.Sub(0, n);
  rt::Bytes c = rt::Bytes::Make(n);
  // Right-aligned, so the zeros become the high bytes: {1, 2} filled to 8 still reads as 258.
  std::copy(b.begin(), b.end(), c.begin() + (n - b.Len()));
  return c;
}

std::uint64_t LeDecodeToUint64(const rt::Bytes& b) { return ReadLe(LeFillUpSize(b, 8), 8); }
std::int64_t LeDecodeToInt64(const rt::Bytes& b) {
  return static_cast<std::int64_t>(LeDecodeToUint64(b));
}
float LeDecodeToFloat32(const rt::Bytes& b) {
  return std::bit_cast<float>(static_cast<std::uint32_t>(ReadLe(LeFillUpSize(b, 4), 4)));
}
double LeDecodeToFloat64(const rt::Bytes& b) { return std::bit_cast<double>(LeDecodeToUint64(b)); }
std::uint64_t BeDecodeToUint64(const rt::Bytes& b) { return ReadBe(BeFillUpSize(b, 8), 8); }
std::int64_t BeDecodeToInt64(const rt::Bytes& b) {
  return static_cast<std::int64_t>(BeDecodeToUint64(b));
}

std::int64_t DecodeToInt64(const rt::Bytes& b) { return LeDecodeToInt64(b); }
std::uint64_t DecodeToUint64(const rt::Bytes& b) { return LeDecodeToUint64(b); }
float DecodeToFloat32(const rt::Bytes& b) { return LeDecodeToFloat32(b); }
double DecodeToFloat64(const rt::Bytes& b) { return LeDecodeToFloat64(b); }

}  // namespace ybinary
