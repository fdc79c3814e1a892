/*
 * Tests the pool's order, limit, closing and supervision with real worker tasks. Most tests hold
 * jobs at a Gate, which freezes the pool in a known state so that Jobs and Size can be compared
 * with exact numbers, then open it and wait for the jobs to run. Jobs capture the test's locals by
 * reference, so a test has to wait for its jobs before those locals go out of scope. The
 * supervision tests call Supervise on a bare PoolState or through a hand-driven timer, so they
 * need not wait for the real period.
 */
#include "os/yrpool/yrpool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "os/yrpool/pool_state.h"
#include "os/yrpool/supervision_period.h"
#include "internal/testutil/testutil.h"
#include "os/ytimer/driven_timer.h"
#include "os/ytimer/ytimer.h"

namespace {

using namespace std::chrono_literals;

const rt::Context kCtx = rt::Background();

// A gate that jobs wait at until it is opened.
class Gate {
 public:
  void Wait() {
    std::unique_lock lock(mu_);
    // The predicate lets jobs that arrive after Open pass at once, and guards against spurious
    // wakeups.
    cv_.wait(lock, [this] { return open_; });
  }
  void Open() {
    std::lock_guard lock(mu_);
    open_ = true;
    cv_.notify_all();
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  bool open_ = false;
};

// The jobs' order of running and the most seen running at once.
struct Record {
  std::mutex mu;
  std::vector<int> order;
  std::atomic<int> going{0};
  std::atomic<int> most_going{0};

  // The returned job keeps a pointer to this Record, so the Record must outlive its run.
  yrpool::Func Job(int index, std::chrono::milliseconds lasting) {
    return [this, index, lasting](const rt::Context&) {
      const int now = ++going;
      // Raises most_going to now unless it is already as high. A failed exchange reloads seen:
      // with now 2 and seen 1, another job storing 3 first makes seen 3 and ends the loop.
      for (int seen = most_going.load(); seen < now && !most_going.compare_exchange_weak(seen, now);) {
      }
      {
        std::lock_guard lock(mu);
        order.push_back(index);
      }
      std::this_thread::sleep_for(lasting);
      --going;
    };
  }
  // Counts the jobs that have noted their index, which they do before their sleep, so a counted
  // job may still be running.
  std::size_t Done() {
    std::lock_guard lock(mu);
    return order.size();
  }
};

// Closes its pool at the end of the test, even when an ASSERT returns early, so that the pool's
// supervision entry on the default timer ends too.
struct ScopedPool {
  explicit ScopedPool(rt::Int limit) : pool(yrpool::New(limit)) {}
  ~ScopedPool() { pool.Close(); }
  const yrpool::Pool* operator->() const { return &pool; }
  yrpool::Pool pool;
};

TEST(Pool, OneWorkerRunsJobsInTheOrderAdded) {
  ScopedPool pool(1);
  Record record;
  constexpr int kJobs = 20;
  for (int i = 0; i < kJobs; ++i) ASSERT_EQ(pool->Add(kCtx, record.Job(i, 1ms)), nullptr);
  ASSERT_TRUE(testutil::WaitFor([&] { return record.Done() == kJobs; }));
  std::vector<int> want(kJobs);
  for (int i = 0; i < kJobs; ++i) want[i] = i;
  // Read without the lock: all 20 jobs have noted their index by now, so nothing appends to order
  // any more.
  EXPECT_EQ(record.order, want);
  EXPECT_EQ(record.most_going.load(), 1);
}

TEST(Pool, LimitBoundsTheWorkers) {
  ScopedPool pool(3);
  Gate gate;
  Record record;
  for (int i = 0; i < 12; ++i) {
    const yrpool::Func job = record.Job(i, 1ms);
    // job is copied because it is local to the loop body, while gate lives as long as the test.
    ASSERT_EQ(pool->Add(kCtx, [&gate, job](const rt::Context& ctx) {
      gate.Wait();
      job(ctx);
    }), nullptr);
  }
  // Size reaches 3 within Add, but Jobs falls to 9 only when each of the three workers has taken a
  // job: 12 - 3 = 9.
  EXPECT_TRUE(testutil::WaitFor([&] { return pool->Jobs() == 9; }));
  // Exact, since no worker can end while its job is held at the gate.
  EXPECT_EQ(pool->Size(), 3);
  gate.Open();
  ASSERT_TRUE(testutil::WaitFor([&] { return record.Done() == 12; }));
  // An upper bound only: jobs of 1ms need not overlap, so fewer than three may be seen at once.
  EXPECT_LE(record.most_going.load(), 3);
  EXPECT_TRUE(testutil::WaitFor([&] { return pool->Size() == 0; }));
}

TEST(Pool, CapOfLimits) {
  struct Case {
    rt::Int limit, cap;
  };
  // Limits of 0 and -5 both become -1, no limit; positive ones are kept.
  for (const Case c : {Case{1, 1}, Case{8, 8}, Case{0, -1}, Case{-5, -1}}) {
    ScopedPool pool(c.limit);
    EXPECT_EQ(pool->Cap(), c.cap) << c.limit;
  }
  EXPECT_EQ(yrpool::Default().Cap(), -1);
}

TEST(Pool, WithoutLimitEveryAddStartsAWorker) {
  ScopedPool pool(-1);
  Gate gate;
  std::atomic<int> done{0};
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(pool->Add(kCtx,
                        [&](const rt::Context&) {
                          gate.Wait();
                          ++done;
                        }),
              nullptr);
  }
  EXPECT_TRUE(testutil::WaitFor([&] { return pool->Jobs() == 0; }));
  // Each worker is stuck in its first job, so five jobs need five workers; one that ran two jobs
  // would make this fewer.
  EXPECT_EQ(pool->Size(), 5);
  gate.Open();
  // Waiting for Size 0 as well makes sure the workers have left the jobs that use gate and done.
  EXPECT_TRUE(testutil::WaitFor([&] { return done == 5 && pool->Size() == 0; }));
}

TEST(Pool, JobsWaitForAFreeWorker) {
  ScopedPool pool(1);
  Gate gate;
  std::atomic<int> done{0};
  const yrpool::Func job = [&](const rt::Context&) {
    gate.Wait();
    ++done;
  };
  for (int i = 0; i < 4; ++i) ASSERT_EQ(pool->Add(kCtx, job), nullptr);
  // The only worker holds one of the four jobs at the gate, which leaves three in the list.
  EXPECT_TRUE(testutil::WaitFor([&] { return pool->Jobs() == 3; }));
  EXPECT_EQ(pool->Size(), 1);
  gate.Open();
  EXPECT_TRUE(testutil::WaitFor([&] { return done == 4 && pool->Jobs() == 0 && pool->Size() == 0; }));
}

TEST(Pool, ClosedPoolRefusesJobsAndRunsNoMore) {
  // Not a ScopedPool, since closing is itself a step of this test.
  const yrpool::Pool pool = yrpool::New(1);
  Gate gate;
  std::atomic<int> done{0};
  const yrpool::Func job = [&](const rt::Context&) {
    gate.Wait();
    ++done;
  };
  for (int i = 0; i < 4; ++i) ASSERT_EQ(pool.Add(kCtx, job), nullptr);
  // The first job must have been taken before Close, or the worker would end without running it
  // and done would stay 0.
  ASSERT_TRUE(testutil::WaitFor([&] { return pool.Jobs() == 3; }));
  EXPECT_FALSE(pool.IsClosed());
  pool.Close();
  EXPECT_TRUE(pool.IsClosed());
  const rt::error err = pool.Add(kCtx, job);
  ASSERT_NE(err, nullptr);
  EXPECT_EQ(err->Error(), "pool is already closed");
  EXPECT_EQ(yerror::Code(err), ycode::CodeInvalidOperation);
  gate.Open();
  // The running job finishes; its worker ends before the next one.
  EXPECT_TRUE(testutil::WaitFor([&] { return pool.Size() == 0; }));
  // Leaves time for a wrongly started job to show up in done before the count is checked.
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(done.load(), 1);
  EXPECT_EQ(pool.Jobs(), 3);
}

// A job queued just as the last worker ends waits with no worker running;
// the supervision job starts workers for it.
TEST(Supervision, StartsWorkersForJobsLeftWaiting) {
  struct Case {
    std::int64_t limit;
    int waiting;
    std::int64_t workers;
  };
  // With limit 2 and 5 waiting, 2 workers start and 3 jobs stay queued; without a limit, 3 waiting
  // jobs get 3 workers.
  for (const Case c : {Case{2, 5, 2}, Case{1, 1, 1}, Case{-1, 3, 3}}) {
    // Built without New and filled without Pool::Add, so there is no timer entry and workers start
    // only through the Supervise calls below.
    const auto pool = std::make_shared<yrpool::detail::PoolState>(c.limit);
    Gate gate;
    std::atomic<int> done{0};
    for (int i = 0; i < c.waiting; ++i) {
      pool->list.PushFront({kCtx, [&](const rt::Context&) {
                              gate.Wait();
                              ++done;
                            }});
    }
    yrpool::detail::Supervise(pool);
    EXPECT_TRUE(testutil::WaitFor([&] { return pool->list.Len() == c.waiting - c.workers; })) << c.limit;
    EXPECT_EQ(pool->count.load(), c.workers) << c.limit;
    // Workers running: nothing more to start.
    yrpool::detail::Supervise(pool);
    EXPECT_EQ(pool->count.load(), c.workers) << c.limit;
    gate.Open();
    // The same workers go on to the jobs still queued, so all run although supervision does
    // nothing more.
    EXPECT_TRUE(testutil::WaitFor([&] { return done == c.waiting && pool->count.load() == 0; })) << c.limit;
  }
}

TEST(Supervision, EndsItsEntryOnceThePoolIsClosed) {
  const auto pool = std::make_shared<yrpool::detail::PoolState>(1);
  // The timer moves only by Tick, and the entry's interval equals the timer's, so the entry is due
  // at each tick.
  const ytimer::testing::DrivenTimer t({.Interval = 10 * ytime::Millisecond});
  const ytimer::Entry e =
      t->Add(kCtx, 10 * ytime::Millisecond, [pool](const rt::Context&) { yrpool::detail::Supervise(pool); });
  EXPECT_EQ(t.Tick(), 1);
  EXPECT_TRUE(testutil::WaitFor([&] { return e.Status() == ytimer::StatusReady; })) << "the run ended normally";
  // The next run finds the pool closed and calls ytimer::Exit, which takes the entry from ready to
  // closed.
  pool->closed.store(true);
  EXPECT_EQ(t.Tick(), 1);
  EXPECT_TRUE(testutil::WaitFor([&] { return e.Status() == ytimer::StatusClosed; }));
}

TEST(Pool, DefaultPoolRunsJobs) {
  std::atomic<int> done{0};
  for (int i = 0; i < 10; ++i) ASSERT_EQ(yrpool::Add(kCtx, [&](const rt::Context&) { ++done; }), nullptr);
  EXPECT_TRUE(testutil::WaitFor([&] { return done == 10; }));
}

TEST(Pool, SupervisionPeriodIsAWholeStepBetweenTheBounds) {
  std::set<std::int64_t> seen;
  for (int i = 0; i < 200; ++i) {
    const std::int64_t d = yrpool::detail::SupervisionPeriod();
    EXPECT_GE(d, 500 * ytime::Millisecond);
    EXPECT_LE(d, 1500 * ytime::Millisecond);
    // Together with the bounds this leaves eleven values: 500, 600 and so on up to 1500
    // milliseconds.
    EXPECT_EQ(d % (100 * ytime::Millisecond), 0) << d;
    seen.insert(d);
  }
  // At least six different values in 200 draws shows that the period varies without demanding that
  // every value turns up.
  EXPECT_GT(seen.size(), 5u);
}

}  // namespace
