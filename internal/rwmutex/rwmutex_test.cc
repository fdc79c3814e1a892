/*
 * Checks which flags give a lock its inner lock, that an unsafe lock does not wait, and that a
 * safe one really excludes other threads, also through a copy. The threaded tests share one lock
 * by reference and join their threads before the final checks.
 */
#include "internal/rwmutex/rwmutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(RWMutex, SafetyIsChosenOnceByTheFirstFlag) {
  EXPECT_FALSE(rwmutex::Create().IsSafe());
  EXPECT_FALSE(rwmutex::Create(false).IsSafe());
  EXPECT_FALSE(rwmutex::Create({false, true}).IsSafe());
  EXPECT_TRUE(rwmutex::Create(true).IsSafe());
  EXPECT_TRUE(rwmutex::Create({true, false}).IsSafe());
  EXPECT_FALSE(rwmutex::RWMutex().IsSafe());
}

TEST(RWMutex, AnUnsafeLockReturnsAtOnce) {
  const rwmutex::RWMutex mu = rwmutex::Create();
  mu.Lock();
  mu.Lock();  // no inner lock: nothing waits
  mu.RLock();
  mu.Unlock();
  mu.RUnlock();
  SUCCEED();
}

TEST(RWMutex, CopiesShareTheInnerLock) {
  const rwmutex::RWMutex mu = rwmutex::Create(true);
  const rwmutex::RWMutex copy = mu;
  copy.Lock();
  // Atomic because this thread reads it while the other may be writing it.
  std::atomic<bool> entered{false};
  std::thread other([&] {
    mu.RLock();
    entered = true;
    mu.RUnlock();
  });
  // A late start of the other thread cannot fail the next check, as entered then stays false too.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(entered);
  // Must come before join, or both threads wait for each other.
  copy.Unlock();
  other.join();
  EXPECT_TRUE(entered);
}

TEST(RWMutex, WritersExcludeEachOther) {
  const rwmutex::RWMutex mu = rwmutex::Create(true);
  long counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 10000; ++i) {
        std::unique_lock lock(mu);
        // A plain long: only the lock keeps increments from being lost, so 8 threads of 10000 give
        // exactly 80000.
        ++counter;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(counter, 80000);
}

}  // namespace
