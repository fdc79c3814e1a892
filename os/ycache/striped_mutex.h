// A reader-writer lock for data read far more often than written: each
// task reads under a lock of its own stripe, so readers on different
// tasks touch no common cache line; a writer takes every stripe.
#pragma once

#include <array>
#include <cstddef>
#include <shared_mutex>

namespace ycache::detail {

class StripedMutex {
 public:
  void lock() {
    for (Stripe& s : stripes_) s.mu.lock();
  }
  void unlock() {
    for (Stripe& s : stripes_) s.mu.unlock();
  }
  // The stripe is the calling task's own, so unlock_shared must be called
  // on the task that took the lock.
  void lock_shared() { stripes_[Mine()].mu.lock_shared(); }
  void unlock_shared() { stripes_[Mine()].mu.unlock_shared(); }

 private:
  static constexpr std::size_t kStripes = 16;
  struct alignas(64) Stripe {
    std::shared_mutex mu;
  };
  // Tasks take the stripes in turn, in the order they first read.
  static std::size_t Mine();

  std::array<Stripe, kStripes> stripes_;
};

}  // namespace ycache::detail
