// The draws: integers below a bound without modulo bias, ranges, spans of
// time, bytes and permutations.

#include <algorithm>
#include <array>
#include <limits>

#include "util/yrand/random_queue.h"
#include "util/yrand/yrand.h"

namespace yrand {
namespace {

using u128 = unsigned __int128;

std::uint64_t Take64() {
  std::uint32_t p[2];
  detail::TakePieces(p, 2);
  return p[0] | static_cast<std::uint64_t>(p[1]) << 32;
}

// Uniform from 0 to bound - 1 (bound >= 1) by multiplying a random number
// of 32 bits (bounds up to 2^32) or 64 bits with the bound and keeping the
// high half. The low half tells the few products that would make some
// results more likely than others; those draws are made again.
std::uint64_t Below(std::uint64_t bound) {
  if (bound <= std::uint64_t{1} << 32) {
    const std::uint64_t reject_below = ((std::uint64_t{1} << 32) - bound) % bound;
    for (;;) {
      const std::uint64_t product = detail::TakePiece() * bound;
      if ((product & 0xFFFFFFFFu) >= reject_below) return product >> 32;
    }
  }
  const std::uint64_t reject_below = (0 - bound) % bound;
  for (;;) {
    const u128 product = static_cast<u128>(Take64()) * bound;
    if (static_cast<std::uint64_t>(product) >= reject_below) return static_cast<std::uint64_t>(product >> 64);
  }
}

}  // namespace

rt::Int Intn(rt::Int max) {
  if (max <= 0) return max;
  return static_cast<std::int64_t>(Below(static_cast<std::uint64_t>(max.v)));
}

rt::Int N(rt::Int min, rt::Int max) {
  if (min >= max) return min;
  const std::uint64_t span = static_cast<std::uint64_t>(max.v) - static_cast<std::uint64_t>(min.v);
  const std::uint64_t offset = span == std::numeric_limits<std::uint64_t>::max() ? Take64() : Below(span + 1);
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(min.v) + offset);
}

ytime::Duration D(ytime::Duration min, ytime::Duration max) {
  std::int64_t low = min, high = max, multiple = 1;
  if (low != 0) {
    while (low % 10 == 0) {
      low /= 10;
      high /= 10;
      multiple *= 10;
    }
  }
  return ytime::Duration(N(low, high) * multiple);
}

rt::Bytes B(rt::Int n) {
  if (n <= 0) return nullptr;
  rt::Bytes out = rt::Bytes::Make(static_cast<std::size_t>(n.v));
  std::array<std::uint32_t, detail::kBlockPieces> pieces;
  for (std::size_t at = 0; at < out.Len();) {
    const std::size_t count = std::min(pieces.size(), (out.Len() - at + 3) / 4);
    detail::TakePieces(pieces.data(), count);
    for (std::size_t i = 0; i < count && at < out.Len(); ++i) {
      for (int shift = 0; shift < 32 && at < out.Len(); shift += 8) out[at++] = static_cast<std::uint8_t>(pieces[i] >> shift);
    }
  }
  return out;
}

rt::Slice<rt::Int> Perm(rt::Int n) {
  if (n <= 0) return rt::Slice<rt::Int>::Make(0);
  rt::Slice<rt::Int> m = rt::Slice<rt::Int>::Make(static_cast<std::size_t>(n.v));
  for (std::int64_t i = 0; i < n; ++i) {
    const auto j = static_cast<std::size_t>(Intn(i + 1).v);
    m[static_cast<std::size_t>(i)] = m[j];
    m[j] = i;
  }
  return m;
}

}  // namespace yrand
