#include "container/ypool/ypool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "internal/rt/method.h"
#include "internal/rt/panic.h"
#include "internal/testutil/testutil.h"

namespace {

using namespace std::chrono_literals;

// The values an expiry callback was given, in order; safe for the timer's
// task and the test's at once.
class Expired {
 public:
  ypool::ExpireFunc Func() {
    return [this](const rt::Any& v) {
      std::lock_guard lock(mu_);
      values_.push_back(v);
    };
  }
  std::vector<rt::Any> Values() {
    std::lock_guard lock(mu_);
    return values_;
  }

 private:
  std::mutex mu_;
  std::vector<rt::Any> values_;
};

std::vector<rt::Any> Ints(std::initializer_list<std::int64_t> values) {
  std::vector<rt::Any> out;
  for (const std::int64_t v : values) out.emplace_back(rt::Int(v));
  return out;
}

void PutInts(const ypool::Pool& pool, std::initializer_list<std::int64_t> values) {
  for (const std::int64_t v : values) ASSERT_EQ(pool.Put(rt::Int(v)), nullptr);
}

void ExpectInvalidOperation(const rt::error& err, const char* text) {
  ASSERT_NE(err, nullptr);
  EXPECT_EQ(err->Error(), text);
  EXPECT_EQ(yerror::Code(err), ycode::CodeInvalidOperation);
  EXPECT_EQ(yerror::Code(err).Code(), 55);
}

// The expiry job runs about once a second on the timer's task; a busy
// machine may hold it back for a while, so a wait for it allows many runs.
bool AfterExpiryRuns(const std::function<bool()>& done) { return testutil::WaitFor(done, 60s); }

std::vector<rt::Any> Sorted(std::vector<rt::Any> values) {
  std::sort(values.begin(), values.end(), [](const rt::Any& a, const rt::Any& b) {
    return static_cast<std::int64_t>(a.Get<rt::Int>()) < static_cast<std::int64_t>(b.Get<rt::Int>());
  });
  return values;
}

TEST(Pool, GetInTheOrderPut) {
  const ypool::Pool pool = ypool::New(0ns);
  PutInts(pool, {1, 2, 3});
  pool.MustPut(nullptr);
  EXPECT_EQ(pool.Size(), 4);
  for (const rt::Any& want : Ints({1, 2, 3})) {
    const auto [v, err] = pool.Get();
    EXPECT_EQ(err, nullptr);
    EXPECT_EQ(v, want);
  }
  const auto [nil, nil_err] = pool.Get();
  EXPECT_EQ(nil_err, nullptr) << "a stored nil is a value";
  EXPECT_TRUE(nil.IsNil());
  const auto [none, err] = pool.Get();
  EXPECT_TRUE(none.IsNil());
  ExpectInvalidOperation(err, "pool is empty");
  EXPECT_EQ(pool.Size(), 0);
}

// Code that holds a pool only as an Any works it through the method table;
// the zero record has no pool.
TEST(Pool, MethodsAreInTheMethodTable) {
  const rt::Any held(ypool::New(0ns));
  const rt::Type* t = held.type();
  EXPECT_EQ(t->MethodByName("Put")->Call(held.data(), {rt::Any(rt::Int(7))})[0], rt::Any(rt::error()));
  const rt::Slice<rt::Any> got = t->MethodByName("Get")->Call(held.data(), {});
  ASSERT_EQ(got.Len(), 2u);
  EXPECT_EQ(got[0], rt::Any(rt::Int(7)));
  EXPECT_EQ(t->MethodByName("Size")->Call(held.data(), {})[0], rt::Any(rt::Int(0)));
  EXPECT_EQ(testutil::PanicText([] { (void)ypool::Pool().Size(); }),
            "runtime error: invalid memory address or nil pointer dereference");
}

TEST(Pool, FactoryServesAnEmptyPool) {
  const rt::error failure = yerror::New("dial failed");
  int made = 0;
  const ypool::Pool pool = ypool::New(0ns, [&]() -> rt::Result<rt::Any> {
    if (++made == 2) return {rt::Any(), failure};
    return {rt::Any("made"), nullptr};
  });
  PutInts(pool, {1});
  EXPECT_EQ(pool.Get().value, rt::Any(rt::Int(1)));
  const auto [v, err] = pool.Get();
  EXPECT_EQ(err, nullptr);
  EXPECT_EQ(v, rt::Any("made"));
  EXPECT_EQ(pool.Get().err, failure) << "the factory's error reaches the caller unchanged";
  EXPECT_EQ(made, 2);
}

TEST(Pool, ClosedPool) {
  int made = 0;
  const ypool::Pool with_factory = ypool::New(0ns, [&]() -> rt::Result<rt::Any> { return {rt::Int(++made), nullptr}; });
  const ypool::Pool without = ypool::New(0ns);
  for (const ypool::Pool& pool : {with_factory, without}) {
    PutInts(pool, {7});
    pool.Close();
    ExpectInvalidOperation(pool.Put(rt::Int(8)), "pool is closed");
    try {
      pool.MustPut(rt::Int(8));
      ADD_FAILURE() << "MustPut on a closed pool returned";
    } catch (const rt::Panic& p) {
      ExpectInvalidOperation(p.value().AsError(), "pool is closed");
    }
    EXPECT_EQ(pool.Size(), 1);
  }
  const auto [v, err] = with_factory.Get();
  EXPECT_EQ(err, nullptr);
  EXPECT_EQ(v, rt::Any(rt::Int(1))) << "stored values are not handed out once closed";
  ExpectInvalidOperation(without.Get().err, "pool is empty");
}

TEST(Pool, GetPassesExpiredValuesOn) {
  Expired expired;
  const ypool::Pool pool =
      ypool::New(100ms, [] { return rt::Result<rt::Any>{rt::Any("new"), nullptr}; }, expired.Func());
  PutInts(pool, {1, 2});
  std::this_thread::sleep_for(150ms);  // at least that long: 1 and 2 have expired
  const auto put = std::chrono::steady_clock::now();
  PutInts(pool, {3});
  const rt::Any got = pool.Get().value;
  // 3 is live unless this task was held up for its time to live (less the
  // millisecond the timestamps truncate).
  if (std::chrono::steady_clock::now() - put < 99ms) {
    EXPECT_EQ(got, rt::Any(rt::Int(3)));
    // The expiry job may have taken some of them, on its own task.
    EXPECT_EQ(Sorted(expired.Values()), Ints({1, 2}));
    EXPECT_EQ(pool.Get().value, rt::Any("new"));
  } else {
    EXPECT_EQ(got, rt::Any("new"));
    EXPECT_EQ(Sorted(expired.Values()), Ints({1, 2, 3}));
  }

  const ypool::Pool dead = ypool::New(-1ms, nullptr, expired.Func());
  PutInts(dead, {4});
  EXPECT_EQ(dead.Size(), 1);
  ExpectInvalidOperation(dead.Get().err, "pool is empty");
  const std::vector<rt::Any> all = Sorted(expired.Values());
  EXPECT_EQ(all.back(), rt::Any(rt::Int(4))) << "a negative time to live has passed when put";
}

TEST(Pool, ClearGivesEveryValueToTheCallback) {
  Expired expired;
  const ypool::Pool pool = ypool::New(0ns, nullptr, expired.Func());
  PutInts(pool, {1, 2, 3});
  pool.Clear();
  EXPECT_EQ(pool.Size(), 0);
  EXPECT_EQ(expired.Values(), Ints({1, 2, 3}));

  const ypool::Pool plain = ypool::New(0ns);
  PutInts(plain, {1, 2});
  plain.Clear();
  EXPECT_EQ(plain.Size(), 0);
}

// The expiry job removes the values whose time has passed, front first; a
// pool without a time to live keeps its values.
TEST(Pool, ExpiryJobRemovesExpiredValues) {
  Expired expired, kept;
  const ypool::Pool pool = ypool::New(100ms, nullptr, expired.Func());
  const ypool::Pool forever = ypool::New(0ns, nullptr, kept.Func());
  PutInts(pool, {1, 2, 3});
  PutInts(forever, {1});
  EXPECT_TRUE(AfterExpiryRuns([&] { return pool.Size() == 0; }));
  EXPECT_EQ(expired.Values(), Ints({1, 2, 3}));
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(forever.Size(), 1);
  EXPECT_TRUE(kept.Values().empty());
}

// After Close the job's next run hands the values to the callback; without
// one they stay.
TEST(Pool, ExpiryJobEmptiesAClosedPool) {
  Expired expired;
  const ypool::Pool pool = ypool::New(0ns, nullptr, expired.Func());
  const ypool::Pool plain = ypool::New(0ns);
  PutInts(pool, {1, 2});
  PutInts(plain, {1, 2});
  pool.Close();
  plain.Close();
  EXPECT_TRUE(AfterExpiryRuns([&] { return pool.Size() == 0; }));
  EXPECT_EQ(expired.Values(), Ints({1, 2}));
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(plain.Size(), 2);
}

// Tasks taking and returning values while values expire: after Close every
// value made has left through the callback exactly once.
TEST(Pool, ConcurrentUse) {
  std::atomic<std::int64_t> made{0};
  std::mutex mu;
  std::vector<int> left;
  const ypool::Pool pool = ypool::New(
      1ms, [&] { return rt::Result<rt::Any>{rt::Int(made++), nullptr}; },
      [&](const rt::Any& v) {
        std::lock_guard lock(mu);
        left.push_back(static_cast<int>(v.Get<rt::Int>()));
      });
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 2000; ++i) {
        auto [v, err] = pool.Get();
        ASSERT_EQ(err, nullptr);
        ASSERT_EQ(pool.Put(v), nullptr);
      }
    });
  }
  for (std::thread& t : threads) t.join();
  pool.Close();
  ASSERT_TRUE(AfterExpiryRuns([&] { return pool.Size() == 0; }));
  std::lock_guard lock(mu);
  std::vector<int> seen(made.load(), 0);
  for (const int v : left) ++seen[v];
  for (std::int64_t v = 0; v < made.load(); ++v) EXPECT_EQ(seen[v], 1) << v;
}

}  // namespace
