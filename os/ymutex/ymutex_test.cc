#include "os/ymutex/ymutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "internal/rt/panic.h"
#include "internal/testutil/testutil.h"

namespace {

using namespace std::chrono_literals;

// The steps the threads of RunThreadsBounded have made.
using Steps = std::atomic<std::int64_t>;

// Runs body(i, steps) on n threads and joins them; each body counts its
// steps. When no step is made for the limit (a lost wake-up leaves a thread
// asleep for good, and the others wait for it), the process ends, since
// sleeping threads cannot be taken back. A busy machine makes the steps
// slower, but it does not stop them.
void RunThreadsBounded(int n, const std::function<void(int, Steps&)>& body, std::chrono::seconds limit = 60s) {
  std::atomic<bool> done{false};
  Steps steps{0};
  std::thread watchdog([&] {
    std::int64_t seen = -1;
    auto since = std::chrono::steady_clock::now();
    while (!done.load()) {
      const auto now = std::chrono::steady_clock::now();
      if (const std::int64_t made = steps.load(); made != seen) {
        seen = made;
        since = now;
      } else if (now - since > limit) {
        std::fputs("threads still waiting: a wake-up was lost\n", stderr);
        std::abort();
      }
      std::this_thread::sleep_for(10ms);
    }
  });
  std::vector<std::thread> threads;
  for (int i = 0; i < n; ++i) threads.emplace_back(body, i, std::ref(steps));
  for (auto& t : threads) t.join();
  done = true;
  watchdog.join();
}

struct StateCase {
  std::string name;
  std::function<void(ymutex::Mutex&)> setup;
  bool locked, rlocked, wlocked;
};

class States : public testing::TestWithParam<StateCase> {};

// The queries, and what the try forms give, in each state; a try form that
// succeeds is undone, so each check sees the case's own state.
TEST_P(States, QueriesAndTryForms) {
  const StateCase& c = GetParam();
  ymutex::Mutex mu;
  c.setup(mu);
  EXPECT_EQ(mu.IsLocked(), c.locked);
  EXPECT_EQ(mu.IsRLocked(), c.rlocked);
  EXPECT_EQ(mu.IsWLocked(), c.wlocked);

  const bool free = !c.locked;
  const bool tried = mu.TryLock();
  EXPECT_EQ(tried, free);
  if (tried) {
    EXPECT_TRUE(mu.IsWLocked());
    mu.Unlock();
  }
  const bool read = mu.TryRLock();
  EXPECT_EQ(read, !c.wlocked);
  if (read) {
    EXPECT_TRUE(mu.IsRLocked());
    mu.RUnlock();
  }
  EXPECT_EQ(mu.IsLocked(), c.locked);
  EXPECT_EQ(mu.IsRLocked(), c.rlocked);
  EXPECT_EQ(mu.IsWLocked(), c.wlocked);
}

INSTANTIATE_TEST_SUITE_P(
    Mutex, States,
    testing::Values(
        StateCase{"New", [](ymutex::Mutex&) {}, false, false, false},
        StateCase{"UnlockOfFree", [](ymutex::Mutex& m) { m.Unlock(); }, false, false, false},
        StateCase{"RUnlockOfFree", [](ymutex::Mutex& m) { m.RUnlock(); }, false, false, false},
        StateCase{"Locked", [](ymutex::Mutex& m) { m.Lock(); }, true, false, true},
        StateCase{"TryLocked", [](ymutex::Mutex& m) { ASSERT_TRUE(m.TryLock()); }, true, false, true},
        StateCase{"LockedThenRUnlock", [](ymutex::Mutex& m) { m.Lock(); m.RUnlock(); }, true, false, true},
        StateCase{"LockedAndUnlocked", [](ymutex::Mutex& m) { m.Lock(); m.Unlock(); }, false, false, false},
        StateCase{"ReadByOne", [](ymutex::Mutex& m) { m.RLock(); }, true, true, false},
        StateCase{"ReadByThree",
                  [](ymutex::Mutex& m) {
                    m.RLock();
                    m.RLock();
                    ASSERT_TRUE(m.TryRLock());
                  },
                  true, true, false},
        StateCase{"ReadThenUnlock", [](ymutex::Mutex& m) { m.RLock(); m.Unlock(); }, true, true, false},
        StateCase{"ReadByTwoThenOneRUnlock",
                  [](ymutex::Mutex& m) {
                    m.RLock();
                    m.RLock();
                    m.RUnlock();
                  },
                  true, true, false},
        StateCase{"ReadByTwoThenTwoRUnlocks",
                  [](ymutex::Mutex& m) {
                    m.RLock();
                    m.RLock();
                    m.RUnlock();
                    m.RUnlock();
                    m.RUnlock();
                  },
                  false, false, false}),
    [](const testing::TestParamInfo<StateCase>& info) { return info.param.name; });

TEST(Mutex, NewIsFree) {
  rt::Ptr<ymutex::Mutex> mu = ymutex::New();
  ASSERT_TRUE(mu);
  EXPECT_FALSE(mu->IsLocked());
  EXPECT_TRUE(mu->TryLock());
}

TEST(Mutex, WriterWaitsForEveryReader) {
  ymutex::Mutex mu;
  mu.RLock();
  mu.RLock();
  std::atomic<bool> locked{false};
  std::thread writer([&] {
    mu.Lock();
    locked = true;
  });
  std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(locked);
  mu.RUnlock();
  std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(locked);
  mu.RUnlock();
  writer.join();
  EXPECT_TRUE(locked);
  EXPECT_TRUE(mu.IsWLocked());
}

// Readers waiting for a writer are all let in by its Unlock, and hold the
// mutex together.
TEST(Mutex, UnlockLetsEveryWaitingReaderIn) {
  constexpr int kReaders = 8;
  ymutex::Mutex mu;
  mu.Lock();
  std::atomic<int> inside{0};
  std::atomic<int> most{0};
  std::thread releaser([&] {
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(inside.load(), 0);
    mu.Unlock();
  });
  RunThreadsBounded(kReaders, [&](int, Steps& steps) {
    mu.RLock();
    ++steps;
    const int now = ++inside;
    for (int seen = most.load(); now > seen && !most.compare_exchange_weak(seen, now);) {
    }
    EXPECT_TRUE(testutil::WaitFor([&] { return most.load() == kReaders; }, 30s));
    mu.RUnlock();
  });
  releaser.join();
  EXPECT_EQ(most.load(), kReaders);
  EXPECT_FALSE(mu.IsLocked());
}

// Inside each run-under-lock form the mutex is held the form's way; after
// it, even when the function threw, the mutex is free again.
TEST(Mutex, RunUnderLockForms) {
  struct Form {
    std::string name;
    bool write;
    std::function<bool(ymutex::Mutex&, const std::function<void()>&)> run;
  };
  const std::vector<Form> forms = {
      {"LockFunc", true, [](ymutex::Mutex& m, const std::function<void()>& f) { m.LockFunc(f); return true; }},
      {"RLockFunc", false, [](ymutex::Mutex& m, const std::function<void()>& f) { m.RLockFunc(f); return true; }},
      {"TryLockFunc", true, [](ymutex::Mutex& m, const std::function<void()>& f) { return m.TryLockFunc(f); }},
      {"TryRLockFunc", false, [](ymutex::Mutex& m, const std::function<void()>& f) { return m.TryRLockFunc(f); }},
  };
  for (const Form& form : forms) {
    SCOPED_TRACE(form.name);
    ymutex::Mutex mu;
    bool ran = false;
    EXPECT_TRUE(form.run(mu, [&] {
      ran = true;
      EXPECT_EQ(mu.IsWLocked(), form.write);
      EXPECT_EQ(mu.IsRLocked(), !form.write);
    }));
    EXPECT_TRUE(ran);
    EXPECT_FALSE(mu.IsLocked());

    EXPECT_THROW(form.run(mu, [] { rt::Throw(std::string("boom")); }), rt::Panic);
    EXPECT_FALSE(mu.IsLocked());
    EXPECT_TRUE(mu.TryLock());
    mu.Unlock();
  }
}

TEST(Mutex, TryFormsOnAWriteHeldMutexRunNothing) {
  ymutex::Mutex mu;
  mu.Lock();
  bool ran = false;
  EXPECT_FALSE(mu.TryLockFunc([&] { ran = true; }));
  EXPECT_FALSE(mu.TryRLockFunc([&] { ran = true; }));
  EXPECT_FALSE(ran);
  mu.Unlock();

  mu.RLock();
  EXPECT_FALSE(mu.TryLockFunc([&] { ran = true; }));
  EXPECT_FALSE(ran);
  EXPECT_TRUE(mu.TryRLockFunc([&] { ran = true; }));
  EXPECT_TRUE(ran);
  EXPECT_TRUE(mu.IsRLocked());
  mu.RUnlock();
}

// Writers and readers on many threads: a writer is alone, readers never
// meet a writer. The guarded counter is a plain integer, so a broken
// exclusion is also a data race for the thread sanitizer.
TEST(Mutex, WritersExcludeReadersAndEachOther) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 2000;
  ymutex::Mutex mu;
  std::atomic<int> writers{0};
  std::atomic<int> readers{0};
  std::atomic<bool> overlap{false};
  std::int64_t guarded = 0;
  RunThreadsBounded(kThreads, [&](int id, Steps& steps) {
    for (int i = 0; i < kRounds; ++i, ++steps) {
      if ((i + id) % 3 == 0) {
        mu.LockFunc([&] {
          if (++writers != 1 || readers.load() != 0) overlap = true;
          ++guarded;
          --writers;
        });
      } else {
        mu.RLockFunc([&] {
          ++readers;
          if (writers.load() != 0) overlap = true;
          volatile std::int64_t seen = guarded;
          (void)seen;
          --readers;
        });
      }
    }
  });
  EXPECT_FALSE(overlap);
  std::int64_t writes = 0;
  for (int id = 0; id < kThreads; ++id)
    for (int i = 0; i < kRounds; ++i) writes += (i + id) % 3 == 0;
  EXPECT_EQ(guarded, writes);
  EXPECT_FALSE(mu.IsLocked());
}

// Rounds in which one thread holds the mutex (for writing or reading) while
// the others come to take it and wait, and the holder releases at a moment
// that varies from round to round, racing with their arrival; each round
// ends only when every thread has had its turn. A lost wake-up leaves a
// thread asleep and its round never ends.
TEST(Mutex, NoWakeUpIsLostUnderStress) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 3000;
  ymutex::Mutex mu;
  std::barrier sync(kThreads);
  RunThreadsBounded(kThreads, [&](int id, Steps& steps) {
    for (int round = 0; round < kRounds; ++round, ++steps) {
      const int holder = round % kThreads;
      const bool write = round / kThreads % 2 == 0;
      if (id == holder) write ? mu.Lock() : mu.RLock();
      sync.arrive_and_wait();
      if (id == holder) {
        for (int spin = 0; spin < round * 37 % 3000; ++spin) std::atomic_signal_fence(std::memory_order_seq_cst);
        write ? mu.Unlock() : mu.RUnlock();
      } else if ((id + round) % 3 == 0) {
        mu.RLock();
        mu.RUnlock();
      } else {
        mu.Lock();
        mu.Unlock();
      }
      sync.arrive_and_wait();
    }
  });
  EXPECT_FALSE(mu.IsLocked());
}

}  // namespace
