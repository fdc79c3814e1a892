/*
 * Checks the pool's limits on a SQLite file by keeping connections busy with open rows and reading
 * the pool's counts after each step. Closing rows gives their connection back, so the order of the
 * Close calls drives every test here. Where threads play the callers that must wait, the test lets
 * WaitCount reach the expected number before it goes on, so that a slow thread start does not
 * change the outcome.
 */
#include <atomic>
#include <thread>

#include "database/ysql/sqlite_fixture_test.h"

namespace ysql {
namespace {

class PoolLimits : public SqliteFile {
 protected:
  void SetUp() override {
    SqliteFile::SetUp();
    pool_ = OpenPool("?_pragma=busy_timeout(5000)");
    // Two calls of Hold use this limit up, so a third query has to wait.
    pool_->SetMaxOpenConns(2);
  }

  // Rows that hold one connection until closed.
  rt::Ptr<Rows> Hold() {
    auto [rows, err] = pool_->QueryContext(rt::Background(), "SELECT 1");
    EXPECT_EQ(err, nullptr) << testutil::ErrorText(err);
    return rows;
  }

  // Runs a query with ctx on a thread of its own; its error lands in
  // result once it is done.
  std::thread QueryIn(rt::Context ctx, std::atomic<bool>& done, rt::error& result) {
    return std::thread([this, ctx, &done, &result] {
      auto [rows, err] = pool_->QueryContext(ctx, "SELECT 2");
      // The error is written before done is set, and the tests join the thread before reading it.
      // Both are references, so they must outlive the thread.
      result = err;
      done = true;
    });
  }

  std::shared_ptr<Pool> pool_;
};

TEST_F(PoolLimits, AThirdQueryWaitsUntilRowsAreClosed) {
  rt::Ptr<Rows> a = Hold();
  rt::Ptr<Rows> b = Hold();
  std::atomic<bool> done{false};
  rt::error result;
  std::thread third = QueryIn(rt::Background(), done, result);
  // Only once the query is counted as waiting does the check that it is not done mean anything.
  ASSERT_TRUE(testutil::WaitFor([&] { return pool_->Stats().WaitCount == 1; }));
  EXPECT_FALSE(done.load());
  EXPECT_EQ(pool_->Stats().OpenConnections, 2);
  EXPECT_EQ(a->Close(), nullptr);
  ASSERT_TRUE(testutil::WaitFor([&] { return done.load(); }));
  third.join();
  EXPECT_EQ(result, nullptr) << testutil::ErrorText(result);
  // Still two: the waiter got the connection that a gave back, not a new one.
  EXPECT_EQ(pool_->Stats().Opened, 2);
}

TEST_F(PoolLimits, AWaitEndsWithTheContext) {
  rt::Ptr<Rows> a = Hold();
  rt::Ptr<Rows> b = Hold();
  {
    auto [ctx, cancel] = rt::WithTimeout(rt::Background(), std::chrono::milliseconds(100));
    auto [rows, err] = pool_->QueryContext(ctx, "SELECT 2");
    cancel();
    EXPECT_EQ(err, rt::ErrDeadlineExceeded()) << testutil::ErrorText(err);
    // The count is a running total that an ended wait does not lower, which is why the next wait
    // brings it to 2.
    EXPECT_EQ(pool_->Stats().WaitCount, 1);
  }
  auto [ctx, cancel] = rt::WithCancel(rt::Background());
  std::atomic<bool> done{false};
  rt::error result;
  std::thread waiting = QueryIn(ctx, done, result);
  ASSERT_TRUE(testutil::WaitFor([&] { return pool_->Stats().WaitCount == 2; }));
  cancel();
  ASSERT_TRUE(testutil::WaitFor([&] { return done.load(); }));
  waiting.join();
  EXPECT_EQ(result, rt::ErrCanceled()) << testutil::ErrorText(result);
  // The ended waiters left the queue: a release keeps the connection.
  EXPECT_EQ(a->Close(), nullptr);
  EXPECT_EQ(pool_->Stats().Idle, 1);
}

TEST_F(PoolLimits, WaitersAreServedInArrivalOrder) {
  rt::Ptr<Rows> a = Hold();
  rt::Ptr<Rows> b = Hold();
  std::mutex mu;
  std::vector<int> order;
  std::vector<std::thread> threads;
  for (int i = 0; i < 3; ++i) {
    threads.emplace_back([&, i] {
      auto [rows, err] = pool_->QueryContext(rt::Background(), "SELECT 3");
      // The lock and the push come before rows is destroyed at the end of the lambda, so a thread
      // records its number before its connection can pass to the next waiter.
      std::lock_guard lock(mu);
      order.push_back(err ? -1 : i);
    });
    // The next one arrives once this one waits.
    ASSERT_TRUE(testutil::WaitFor([&] { return pool_->Stats().WaitCount == i + 1; }));
  }
  // One release serves all three, since b stays held and the single connection goes from waiter to
  // waiter.
  EXPECT_EQ(a->Close(), nullptr);
  for (auto& t : threads) t.join();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
}

TEST_F(PoolLimits, TheIdleLimitClosesWhatIsOver) {
  pool_->SetMaxIdleConns(1);
  rt::Ptr<Rows> a = Hold();
  rt::Ptr<Rows> b = Hold();
  EXPECT_EQ(a->Close(), nullptr);
  EXPECT_EQ(b->Close(), nullptr);
  const PoolStats s = pool_->Stats();
  // The first release fills the one idle place; the second finds it taken and its connection is
  // closed.
  EXPECT_EQ(s.Idle, 1);
  EXPECT_EQ(s.OpenConnections, 1);
  EXPECT_EQ(s.MaxIdleClosed, 1);
}

TEST_F(PoolLimits, AnOlderConnectionClosesAtItsNextRelease) {
  pool_->SetConnMaxLifetime(ytime::Duration(50 * ytime::Millisecond));
  rt::Ptr<Rows> a = Hold();
  std::this_thread::sleep_for(std::chrono::milliseconds(60));  // a's connection is older than its lifetime now
  // Opened after the sleep, so b has a fresh connection while a's is about 60 ms old against a
  // limit of 50.
  rt::Ptr<Rows> b = Hold();
  EXPECT_EQ(a->Close(), nullptr);
  PoolStats s = pool_->Stats();
  EXPECT_EQ(s.MaxLifetimeClosed, 1);
  EXPECT_EQ(s.OpenConnections, 1);
  // However long b took on a busy machine, its release keeps it.
  pool_->SetConnMaxLifetime(ytime::Duration(0));
  EXPECT_EQ(b->Close(), nullptr);
  EXPECT_EQ(pool_->Stats().Idle, 1);
}

TEST_F(PoolLimits, AClosedPoolRefusesCalls) {
  rt::Ptr<Rows> a = Hold();
  EXPECT_EQ(pool_->Close(), nullptr);
  EXPECT_EQ(pool_->ExecContext(rt::Background(), "SELECT 1").err, ErrPoolClosed());
  // The connection was in use when the pool closed, so it is closed on this release instead of
  // going idle.
  EXPECT_EQ(a->Close(), nullptr);
  EXPECT_EQ(pool_->Stats().OpenConnections, 0);
}

}  // namespace
}  // namespace ysql
