// A reader-writer lock for data read far more often than written. Each
// task counts itself in and out on a stripe of its own, so readers on
// different tasks touch no common cache line; a writer announces itself,
// then waits until every stripe's count has fallen to zero. Readers that
// find a writer announced step back and wait for it.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <mutex>

namespace ycache::detail {

class StripedMutex {
 public:
  void lock() {
    writer_.lock();
    writing_.store(true);
    for (Stripe& s : stripes_) {
      for (int n = s.readers.load(); n != 0; n = s.readers.load()) s.readers.wait(n);
    }
  }
  void unlock() {
    writing_.store(false);
    writing_.notify_all();
    writer_.unlock();
  }
  // The stripe is the calling task's own, so unlock_shared must be called
  // on the task that took the lock.
  void lock_shared() {
    Stripe& s = stripes_[Mine()];
    for (;;) {
      s.readers.fetch_add(1);
      if (!writing_.load()) return;
      Leave(s);
      writing_.wait(true);
    }
  }
  void unlock_shared() { Leave(stripes_[Mine()]); }

 private:
  static constexpr std::size_t kStripes = 16;
  struct alignas(64) Stripe {
    std::atomic<int> readers{0};
  };

  // Counts a reader out; the last one out wakes a waiting writer.
  void Leave(Stripe& s) {
    if (s.readers.fetch_sub(1) == 1 && writing_.load()) s.readers.notify_all();
  }
  // Tasks take the stripes in turn, in the order they first read.
  static std::size_t Mine();

  std::array<Stripe, kStripes> stripes_;
  alignas(64) std::atomic<bool> writing_{false};
  std::mutex writer_;
};

}  // namespace ycache::detail
