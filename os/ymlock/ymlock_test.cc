/*
 * Tests the named lock through its public calls, both on a Locker of the test's own and through
 * the package functions. The threaded tests detect two holders of one name in two ways: an atomic
 * count of threads inside, and a plain counter whose total would fall short if updates were lost.
 * Size() serves as the leak check, since it must return to zero once every hold is released.
 * Exceptions thrown under LockFunc must release the name as well.
 */
#include "os/ymlock/ymlock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "internal/rt/panic.h"

namespace {

using namespace std::chrono_literals;

// Runs body(i) on n threads and joins them.
template <class F>
void RunThreads(int n, F body) {
  std::vector<std::thread> threads;
  for (int i = 0; i < n; ++i) threads.emplace_back(body, i);
  for (auto& t : threads) t.join();
}

TEST(Locker, SameNameSerialises) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 2000;
  ymlock::Locker locker;
  std::atomic<int> inside{0};
  std::atomic<bool> overlap{false};
  std::int64_t guarded = 0;  // a plain integer: overlap is a data race too
  RunThreads(kThreads, [&](int) {
    for (int i = 0; i < kRounds; ++i) {
      locker.LockFunc("file", [&] {
        // The increment yields the new count, so a second thread inside at the same time would get
        // 2 and set the flag.
        if (++inside != 1) overlap = true;
        ++guarded;
        --inside;
      });
    }
  });
  EXPECT_FALSE(overlap);
  EXPECT_EQ(guarded, kThreads * kRounds);
  EXPECT_EQ(locker.Size(), 0);
}

TEST(Locker, DifferentNamesDoNotWait) {
  ymlock::Locker locker;
  locker.Lock("a");
  auto other = std::async(std::launch::async, [&] {
    // This runs on a second thread while the first holds "a": the try must fail at once, and
    // Lock("b") must return although "a" stays held.
    EXPECT_FALSE(locker.TryLock("a"));
    locker.Lock("b");
    EXPECT_TRUE(locker.TryLock("c"));
    locker.Unlock("c");
    locker.Unlock("b");
  });
  // The bounded wait reports a Lock("b") stuck behind "a" as a failure of this check.
  ASSERT_EQ(other.wait_for(30s), std::future_status::ready);
  EXPECT_EQ(locker.Size(), 1);
  locker.Unlock("a");
}

TEST(Locker, TryLockOfAHeldName) {
  ymlock::Locker locker;
  EXPECT_TRUE(locker.TryLock("x"));
  // The same thread asks again, so a hold is not re-entrant.
  EXPECT_FALSE(locker.TryLock("x"));
  locker.Unlock("x");
  EXPECT_TRUE(locker.TryLock("x"));
  locker.Unlock("x");
}

// A name is kept while someone holds or waits for it, and dropped when the
// last of them has released it; releasing what is not held changes nothing.
TEST(Locker, UnusedNamesAreDropped) {
  ymlock::Locker locker;
  locker.Unlock("never");
  EXPECT_EQ(locker.Size(), 0);

  locker.Lock("a");
  EXPECT_TRUE(locker.TryLock("b"));
  EXPECT_FALSE(locker.TryLock("b"));
  EXPECT_EQ(locker.Size(), 2);
  locker.Unlock("b");
  // The second release finds "b" no longer held and must leave the entry for "a" alone, hence the
  // size of 1.
  locker.Unlock("b");
  EXPECT_EQ(locker.Size(), 1);

  std::atomic<bool> got{false};
  std::thread waiter([&] {
    locker.Lock("a");
    got = true;
  });
  // Gives the waiter time to block. If it starts late, the checks below still hold, because it
  // then takes the free name itself.
  std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(got);
  locker.Unlock("a");  // the waiter takes over: the name stays
  waiter.join();
  EXPECT_EQ(locker.Size(), 1);
  // The thread that took the name has ended, yet the name stays held until this thread releases
  // it: a hold is not tied to its thread.
  EXPECT_FALSE(locker.TryLock("a"));
  locker.Unlock("a");
  EXPECT_EQ(locker.Size(), 0);
  locker.Unlock("a");
  EXPECT_EQ(locker.Size(), 0);
}

// Names dropped and made again while other threads lock them: each name
// still has one holder at a time, and nothing is left at the end.
TEST(Locker, NoTwoHoldersAcrossTheDrop) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 4000;
  constexpr int kNames = 3;
  ymlock::Locker locker;
  std::atomic<int> inside[kNames] = {};
  std::int64_t guarded[kNames] = {};
  std::atomic<std::int64_t> holds[kNames] = {};
  std::atomic<bool> overlap{false};
  RunThreads(kThreads, [&](int id) {
    for (int i = 0; i < kRounds; ++i) {
      const int n = (i + id) % kNames;
      const std::string name = "name" + std::to_string(n);
      // Every fourth round only tries, and a failed try skips the round. With i = 4 and id = 1,
      // the thread tries "name2".
      const bool blocking = i % 4 != 0;
      if (blocking) {
        locker.Lock(name);
      } else if (!locker.TryLock(name)) {
        continue;
      }
      if (++inside[n] != 1) overlap = true;
      ++guarded[n];
      ++holds[n];
      --inside[n];
      locker.Unlock(name);
    }
  });
  EXPECT_FALSE(overlap);
  // Skipped rounds make the number of holds unpredictable, so the plain counter is compared with
  // an atomic one counted under the same holds.
  for (int n = 0; n < kNames; ++n) EXPECT_EQ(guarded[n], holds[n].load());
  EXPECT_EQ(locker.Size(), 0);
}

TEST(Locker, LockFuncReleasesWhenTheFunctionThrows) {
  ymlock::Locker locker;
  EXPECT_THROW(locker.LockFunc("p", [] { rt::Throw(std::string("boom")); }), rt::Panic);
  EXPECT_EQ(locker.Size(), 0);
  EXPECT_TRUE(locker.TryLock("p"));
  locker.Unlock("p");
}

TEST(Locker, New) {
  rt::Ptr<ymlock::Locker> locker = ymlock::New();
  ASSERT_TRUE(locker);
  EXPECT_EQ(locker->Size(), 0);
}

TEST(DefaultLocker, PackageFunctionsShareOneLocker) {
  const std::string name = "ymlock_test.default";
  ymlock::Lock(name);
  EXPECT_FALSE(ymlock::TryLock(name));
  auto other = std::async(std::launch::async, [&] { return ymlock::TryLock(name); });
  EXPECT_FALSE(other.get());
  ymlock::Unlock(name);

  bool ran = false;
  ymlock::LockFunc(name, [&] {
    ran = true;
    // LockFunc and TryLock must meet in the same locker, or this try would succeed.
    EXPECT_FALSE(ymlock::TryLock(name));
  });
  EXPECT_TRUE(ran);
  EXPECT_TRUE(ymlock::TryLock(name));
  ymlock::Unlock(name);
  EXPECT_THROW(ymlock::LockFunc(name, [] { rt::Throw(std::string("boom")); }), rt::Panic);
  EXPECT_TRUE(ymlock::TryLock(name));
  ymlock::Unlock(name);
}

}  // namespace
