// The queue of random pieces behind every draw (inside this package only).
#pragma once

#include <cstddef>
#include <cstdint>

namespace yrand::detail {

// Pieces the queue holds at most, and pieces one read of the system source
// gives (1024 bytes).
inline constexpr std::size_t kQueuePieces = 10000;
inline constexpr std::size_t kBlockPieces = 256;

// Takes n pieces (at most kBlockPieces), in queue order, each the four bytes
// of the system source read as a little-endian number. The first call
// starts the producer; a call waits while the queue holds fewer than n.
void TakePieces(std::uint32_t* out, std::size_t n);

inline std::uint32_t TakePiece() {
  std::uint32_t piece;
  TakePieces(&piece, 1);
  return piece;
}

}  // namespace yrand::detail
