/*
 * Deals stripe indexes to threads round-robin, fixed for life, so unlocking finds the stripe
 * locked.
 */
#include "os/ycache/striped_mutex.h"

#include <atomic>

namespace ycache::detail {

std::size_t StripedMutex::Mine() {
  static std::atomic<std::size_t> next{0};
  thread_local const std::size_t mine = next.fetch_add(1, std::memory_order_relaxed) % kStripes;
  return mine;
}

}  // namespace ycache::detail
