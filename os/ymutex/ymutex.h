// A reader-writer mutex with non-blocking attempts, state queries and
// run-under-lock forms.
//
//   ymutex::Mutex mu;
//   mu.RLockFunc([&] { Read(); });
//   if (mu.TryLock()) { Write(); mu.Unlock(); }
//
// The state is one atomic counter: 0 free, -1 held for writing, n > 0 held
// by n readers. Taking and releasing without contention is one
// compare-and-set on it. A task that finds the mutex taken counts itself as
// a waiting writer or reader and sleeps on a condition variable; a release
// that leaves the mutex free for a counted waiter wakes it (after Unlock:
// every waiting reader and one writer; after the last RUnlock: one writer).
// A waiter counts itself and looks at the state again under the waiting
// lock, and a release changes the state before it looks at the counts, so a
// release either sees the waiter or the waiter sees the release: no wake-up
// is lost.
//
// The mutex is not re-entrant and records no owner: any task may release
// it. Releasing what is not held does nothing. Fairness between readers and
// writers is not promised; woken tasks compete with newcomers.
#pragma once

#include <atomic>
#include <concepts>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "internal/rt/ptr.h"

namespace ymutex {

class Mutex {
 public:
  Mutex() = default;
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  // Takes the mutex for writing, waiting as long as needed.
  void Lock() {
    if (!TryLock()) LockSlow();
  }
  // Takes the mutex for writing only when it is free at this moment.
  bool TryLock() {
    std::int32_t free = 0;
    return state_.compare_exchange_strong(free, -1);
  }
  // Releases a write hold; does nothing when the mutex is not held for
  // writing.
  void Unlock() {
    std::int32_t held = -1;
    if (!state_.compare_exchange_strong(held, 0)) return;
    if (reader_.load() > 0 || writer_.load() > 0) WakeAfterUnlock();
  }

  // Takes a read hold, waiting while a writer holds the mutex.
  void RLock() {
    if (!TryRLock()) RLockSlow();
  }
  // Takes a read hold unless a writer holds the mutex.
  bool TryRLock() {
    std::int32_t n = state_.load();
    while (n >= 0) {
      if (state_.compare_exchange_weak(n, n + 1)) return true;
    }
    return false;
  }
  // Releases one read hold; does nothing when there is none.
  void RUnlock() {
    std::int32_t n = state_.load();
    while (n > 0) {
      if (state_.compare_exchange_weak(n, n - 1)) {
        if (n == 1 && writer_.load() > 0) WakeWriter();
        return;
      }
    }
  }

  bool IsLocked() const { return state_.load() != 0; }
  bool IsWLocked() const { return state_.load() < 0; }
  bool IsRLocked() const { return state_.load() > 0; }

  // Run f under a hold; the hold is released also when f throws.
  template <std::invocable F>
  void LockFunc(F&& f) {
    Lock();
    RunHeld<&Mutex::Unlock>(f);
  }
  template <std::invocable F>
  void RLockFunc(F&& f) {
    RLock();
    RunHeld<&Mutex::RUnlock>(f);
  }
  // Run f only when the hold can be taken at once, and say whether it ran.
  template <std::invocable F>
  bool TryLockFunc(F&& f) {
    if (!TryLock()) return false;
    RunHeld<&Mutex::Unlock>(f);
    return true;
  }
  template <std::invocable F>
  bool TryRLockFunc(F&& f) {
    if (!TryRLock()) return false;
    RunHeld<&Mutex::RUnlock>(f);
    return true;
  }

 private:
  template <void (Mutex::*Release)(), class F>
  void RunHeld(F& f) {
    struct Held {
      Mutex* mu;
      ~Held() { (mu->*Release)(); }
    } held{this};
    f();
  }

  void LockSlow();
  void RLockSlow();
  void WakeAfterUnlock();
  void WakeWriter();

  // 0 free, -1 held for writing, n > 0 held by n readers.
  std::atomic<std::int32_t> state_{0};
  // Tasks counted as waiting for a write or a read hold.
  std::atomic<std::int32_t> writer_{0};
  std::atomic<std::int32_t> reader_{0};
  // Waiters count themselves, look at the state and sleep under wait_;
  // wakers notify under it.
  std::mutex wait_;
  std::condition_variable writing_;
  std::condition_variable reading_;
};

// A free mutex of its own.
inline rt::Ptr<Mutex> New() { return rt::New<Mutex>(); }

}  // namespace ymutex
