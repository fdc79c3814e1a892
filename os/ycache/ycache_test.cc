#include "os/ycache/ycache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>

#include "internal/rt/panic.h"
#include "internal/testutil/testutil.h"
#include "os/ycache/memory_state.h"
#include "os/ytimer/ytimer.h"

namespace {

using namespace std::chrono_literals;
using ytime::Duration;
using ytime::Hour;
using ytime::Millisecond;
using ytime::Minute;
using ytime::Second;
using ycache::detail::NowMilli;

const rt::Context& Ctx() {
  static const rt::Context ctx = rt::Background();
  return ctx;
}

// Long enough for a sweep job of the default timer to have run several
// times even on a busy machine.
constexpr auto kJobWait = 30s;

// The value a Var holds, nothing for no Var.
rt::Any Held(const rt::Ptr<yvar::Var>& var) { return var ? var->Val() : rt::Any(); }

// A cache over an adapter that no timer sweeps: the tests sweep it
// themselves, at a time of their choosing.
class CacheTest : public ::testing::Test {
 protected:
  explicit CacheTest(rt::Int cap = 0) : adapter(ycache::NewAdapterMemory(cap)), c(rt::New<ycache::Cache>(adapter)) {}

  ycache::detail::MemoryState& State() const { return ycache::detail::Access::State(*adapter); }
  // A sweep run later by the given span than now.
  void SweepIn(std::int64_t later_ms) const { State().Sweep(NowMilli() + later_ms); }
  // A sweep that only files the events: no filed second has passed for it.
  void File() const { SweepIn(-10000); }

  rt::Any Get(const rt::Any& key) const { return Held(c->MustGet(Ctx(), key)); }
  bool Contains(const rt::Any& key) const { return c->MustContains(Ctx(), key); }
  std::int64_t Size() const { return c->MustSize(Ctx()); }
  void Set(const rt::Any& key, const rt::Any& value, Duration ttl = 0) const {
    ASSERT_EQ(c->Set(Ctx(), key, value, ttl), nullptr);
  }
  std::vector<std::string> SortedKeys() const {
    std::vector<std::string> keys = c->MustKeyStrings(Ctx()).ToVector();
    std::sort(keys.begin(), keys.end());
    return keys;
  }

  rt::Ptr<ycache::AdapterMemory> adapter;
  rt::Ptr<ycache::Cache> c;
};

// A producer giving a value, nil or an error, counting its calls.
struct Producer {
  enum Gives { kValue, kNil, kError } gives;
  std::atomic<int> calls{0};
  ycache::Func Func() {
    return [this](const rt::Context&) -> rt::Result<rt::Any> {
      ++calls;
      switch (gives) {
        case kValue: return {rt::Any("made"), nullptr};
        case kNil: return {};
        case kError: return {nullptr, rt::NewError("no value")};
      }
      return {};
    };
  }
};

TEST_F(CacheTest, SetGetContainsSize) {
  EXPECT_TRUE(c->MustGet(Ctx(), "a").IsNil());  // absent: no Var at all
  EXPECT_FALSE(Contains("a"));
  Set("a", 1);
  Set("nil", nullptr);
  EXPECT_EQ(Get("a"), rt::Any(1));
  EXPECT_EQ(c->MustGet(Ctx(), "a")->Int(), 1);
  EXPECT_TRUE(Contains("nil"));  // a stored nil is an item
  const rt::Ptr<yvar::Var> nil = c->MustGet(Ctx(), "nil");
  ASSERT_FALSE(nil.IsNil());  // a Var holding nothing
  EXPECT_TRUE(nil->Val().IsNil());
  Set("a", "two");
  EXPECT_EQ(Get("a"), rt::Any("two"));
  EXPECT_EQ(Size(), 2);
}

// Each Get hands out a Var of its own: setting it leaves the item alone.
TEST_F(CacheTest, HandedOutVarIsNew) {
  Set("a", 1);
  (void)c->MustGet(Ctx(), "a")->Set(2);
  EXPECT_EQ(Get("a"), rt::Any(1));
}

TEST_F(CacheTest, KeysCompareByTypeAndValue) {
  Set(1, "int");
  Set(std::int64_t{1}, "int64");
  Set("1", "string");
  EXPECT_EQ(Size(), 3);
  EXPECT_EQ(Get(1), rt::Any("int"));
  EXPECT_EQ(Get(std::int64_t{1}), rt::Any("int64"));
  EXPECT_EQ(Get("1"), rt::Any("string"));
  EXPECT_TRUE(Get(rt::Int32{1}).IsNil());
}

TEST_F(CacheTest, UnhashableKeyPanicsAndLeavesTheCacheUsable) {
  EXPECT_THROW(Set(rt::AnyList{1}, 1), rt::Panic);
  EXPECT_THROW(Get(rt::AnyList{1}), rt::Panic);
  Set("a", 1);
  EXPECT_EQ(Get("a"), rt::Any(1));
}

TEST_F(CacheTest, ExpiredItemsAreHiddenButCounted) {
  Set("live", 1, Hour);
  Set("gone", 2, Millisecond);
  Set("past", 3, -Second);
  EXPECT_TRUE(Get("past").IsNil());
  std::this_thread::sleep_for(5ms);
  EXPECT_TRUE(Get("gone").IsNil());
  EXPECT_FALSE(Contains("gone"));
  EXPECT_EQ(Get("live"), rt::Any(1));
  EXPECT_EQ(Size(), 3);
  EXPECT_EQ(SortedKeys(), std::vector<std::string>{"live"});
  EXPECT_EQ(c->MustValues(Ctx()), rt::AnyList{1});
  EXPECT_EQ(c->MustData(Ctx()), (ycache::AnyAnyMap{{"live", 1}}));
  EXPECT_LT(c->MustGetExpire(Ctx(), "gone"), 0);
}

// Whether left is what remains of ttl set at the millisecond since, given
// the time that has passed by now.
bool Remains(std::int64_t left, std::int64_t ttl, std::int64_t since) {
  return left <= ttl && left >= ttl - (NowMilli() - since + 1) * Millisecond && left % Millisecond == 0;
}

TEST_F(CacheTest, GetExpire) {
  EXPECT_EQ(c->MustGetExpire(Ctx(), "missing"), Duration(-1));
  const std::int64_t since = NowMilli();
  Set("hour", 1, Hour);
  EXPECT_TRUE(Remains(c->MustGetExpire(Ctx(), "hour"), Hour, since));
  // Never expiring: the time left until 2262-04-11 23:47:16.854 UTC.
  Set("never", 1);
  const std::int64_t before = NowMilli();
  EXPECT_TRUE(Remains(c->MustGetExpire(Ctx(), "never"), (9223372036854 - before) * Millisecond, before));
}

// Set with 1 ms and read back within that millisecond or the next one
// (checked by the clock around the two calls): found; later: gone.
TEST_F(CacheTest, OneMillisecondLivesThroughItsMillisecond) {
  rt::Any found;
  for (;;) {
    const std::int64_t at = NowMilli();
    Set("k", 1, Millisecond);
    found = Get("k");
    if (NowMilli() <= at + 1) break;
  }
  EXPECT_EQ(found, rt::Any(1));
  std::this_thread::sleep_for(3ms);
  EXPECT_TRUE(Get("k").IsNil());
}

TEST_F(CacheTest, GetOrSetKeepsTheLiveItem) {
  EXPECT_EQ(c->MustGetOrSet(Ctx(), "k", 1, 0).Val(), rt::Any(1));
  EXPECT_EQ(c->MustGetOrSet(Ctx(), "k", 2, 0).Val(), rt::Any(1));
  Set("old", 1, -Second);  // expired: replaced
  EXPECT_EQ(c->MustGetOrSet(Ctx(), "old", 2, 0).Val(), rt::Any(2));
}

// What each producer form does with a producer giving a value, nil or an
// error: its value (absent, a Var, or the truth value of the
// SetIfNotExist forms), its error, and what the cache holds afterwards.
TEST_F(CacheTest, ProducerForms) {
  enum Form { kGetOrSetValue, kGetOrSetFunc, kGetOrSetFuncLock, kSetIfNotExistValue, kSetIfNotExistFunc,
              kSetIfNotExistFuncLock };
  struct Case {
    Form form;
    Producer::Gives gives;
    rt::Any result;
    bool absent;   // no Var at all (GetOrSetFunc only)
    bool failed;   // the producer's error is returned
    bool stored;   // the key has an item afterwards
  };
  const Case cases[] = {
      {kGetOrSetValue, Producer::kValue, "made", false, false, true},
      {kGetOrSetValue, Producer::kNil, nullptr, false, false, false},
      {kGetOrSetValue, Producer::kError, nullptr, false, true, false},
      {kGetOrSetFunc, Producer::kValue, "made", false, false, true},
      {kGetOrSetFunc, Producer::kNil, nullptr, true, false, false},
      {kGetOrSetFunc, Producer::kError, nullptr, true, true, false},
      {kGetOrSetFuncLock, Producer::kValue, "made", false, false, true},
      {kGetOrSetFuncLock, Producer::kNil, nullptr, false, false, false},
      {kGetOrSetFuncLock, Producer::kError, nullptr, false, true, false},
      {kSetIfNotExistValue, Producer::kValue, true, false, false, true},
      {kSetIfNotExistValue, Producer::kNil, true, false, false, false},
      {kSetIfNotExistValue, Producer::kError, false, false, true, false},
      {kSetIfNotExistFunc, Producer::kValue, true, false, false, true},
      {kSetIfNotExistFunc, Producer::kNil, true, false, false, true},  // nil is stored
      {kSetIfNotExistFunc, Producer::kError, false, false, true, false},
      {kSetIfNotExistFuncLock, Producer::kValue, true, false, false, true},
      {kSetIfNotExistFuncLock, Producer::kNil, true, false, false, false},
      {kSetIfNotExistFuncLock, Producer::kError, false, false, true, false},
  };
  int i = 0;
  for (const Case& tc : cases) {
    SCOPED_TRACE(i);
    const rt::Any key = i++;
    Producer p{tc.gives};
    const ycache::Func f = p.Func();
    rt::Any result;
    bool absent = false;
    rt::error err;
    auto truth = [&](rt::Result<bool> r) {
      result = r.value;
      err = r.err;
    };
    auto var = [&](rt::Result<yvar::Var> r) {
      result = r.value.Val();
      err = r.err;
    };
    switch (tc.form) {
      case kGetOrSetValue: var(c->GetOrSet(Ctx(), key, f, Hour)); break;
      case kGetOrSetFunc: {
        auto [v, e] = c->GetOrSetFunc(Ctx(), key, f, Hour);
        absent = v.IsNil();
        result = Held(v);
        err = e;
        break;
      }
      case kGetOrSetFuncLock: var(c->GetOrSetFuncLock(Ctx(), key, f, Hour)); break;
      case kSetIfNotExistValue: truth(c->SetIfNotExist(Ctx(), key, f, Hour)); break;
      case kSetIfNotExistFunc: truth(c->SetIfNotExistFunc(Ctx(), key, f, Hour)); break;
      case kSetIfNotExistFuncLock: truth(c->SetIfNotExistFuncLock(Ctx(), key, f, Hour)); break;
    }
    EXPECT_EQ(result, tc.result);
    EXPECT_EQ(absent, tc.absent);
    EXPECT_EQ(static_cast<bool>(err), tc.failed);
    EXPECT_EQ(Contains(key), tc.stored);
    EXPECT_EQ(p.calls, 1);
    if (tc.stored && tc.gives == Producer::kValue) {
      EXPECT_EQ(Get(key), rt::Any("made"));
    }
  }
}

// Twice within one millisecond (checked by the clock around the calls,
// tried again on a fresh key when it passed): stored once, the producer
// run once.
TEST_F(CacheTest, SetIfNotExistStoresOnce) {
  for (int attempt = 0;; ++attempt) {
    const rt::Any key = attempt;
    Producer p{Producer::kValue};
    const std::int64_t at = NowMilli();
    const bool first = c->SetIfNotExist(Ctx(), key, p.Func(), Millisecond).value;
    const bool second = c->SetIfNotExist(Ctx(), key, p.Func(), Millisecond).value;
    if (NowMilli() > at + 1) continue;
    EXPECT_TRUE(first);
    EXPECT_FALSE(second);
    EXPECT_EQ(p.calls, 1);
    break;
  }
  Set("k", 1, Hour);
  Producer p{Producer::kValue};
  EXPECT_FALSE(c->SetIfNotExistFunc(Ctx(), "k", p.Func(), Hour).value);
  EXPECT_FALSE(c->SetIfNotExistFuncLock(Ctx(), "k", p.Func(), Hour).value);
  EXPECT_EQ(p.calls, 0);
}

TEST_F(CacheTest, MustFormsPanicWithTheError) {
  Producer p{Producer::kError};
  EXPECT_EQ(testutil::PanicText([&] { (void)c->MustGetOrSetFunc(Ctx(), "k", p.Func(), 0); }), "no value");
  EXPECT_THROW((void)c->MustGetOrSetFuncLock(Ctx(), "k", p.Func(), 0), rt::Panic);
  EXPECT_THROW((void)c->MustGetOrSet(Ctx(), "k", p.Func(), 0), rt::Panic);
}

TEST_F(CacheTest, RemoveGivesTheLastValueRemoved) {
  Set("a", 1);
  Set("b", 2);
  Set("c", 3);
  EXPECT_EQ(c->Remove(Ctx(), "a", "missing", "b").value.Val(), rt::Any(2));
  EXPECT_TRUE(c->Remove(Ctx(), "missing").value.Val().IsNil());
  EXPECT_TRUE(c->Remove(Ctx()).value.Val().IsNil());
  EXPECT_EQ(SortedKeys(), std::vector<std::string>{"c"});
  const rt::Any keys[] = {"c"};
  EXPECT_EQ(c->Removes(Ctx(), keys), nullptr);
  EXPECT_EQ(Size(), 0);
}

TEST_F(CacheTest, UpdateKeepsTheExpiry) {
  auto missing = c->Update(Ctx(), "k", 1);
  EXPECT_FALSE(missing.exist);
  EXPECT_TRUE(missing.old.Val().IsNil());
  Set("k", 1, -Second);  // expired, not yet swept
  auto updated = c->Update(Ctx(), "k", 2);
  EXPECT_TRUE(updated.exist);
  EXPECT_EQ(updated.old.Val(), rt::Any(1));
  EXPECT_TRUE(Get("k").IsNil());
  EXPECT_LT(c->MustGetExpire(Ctx(), "k"), 0);
  EXPECT_EQ(c->MustData(Ctx()).Len(), 0u);
}

TEST_F(CacheTest, UpdateExpire) {
  EXPECT_EQ(c->UpdateExpire(Ctx(), "missing", Hour).value, Duration(-1));
  const std::int64_t since = NowMilli();
  Set("k", 1, Hour);
  EXPECT_TRUE(Remains(c->UpdateExpire(Ctx(), "k", Minute).value, Hour, since));
  EXPECT_TRUE(Remains(c->MustGetExpire(Ctx(), "k"), Minute, since));
  EXPECT_EQ(Get("k"), rt::Any(1));
}

TEST_F(CacheTest, SetMapKeysValuesClear) {
  ASSERT_EQ(c->SetMap(Ctx(), {{"a", 1}, {2, "b"}}, Hour), nullptr);
  EXPECT_EQ(SortedKeys(), (std::vector<std::string>{"2", "a"}));
  EXPECT_EQ(c->MustData(Ctx()), (ycache::AnyAnyMap{{"a", 1}, {2, "b"}}));
  EXPECT_EQ(c->MustValues(Ctx()).Len(), 2u);
  EXPECT_EQ(c->Clear(Ctx()), nullptr);
  EXPECT_EQ(Size(), 0);
  EXPECT_TRUE(Get("a").IsNil());
}

TEST_F(CacheTest, SweepDeletesExpiredItemsOfPassedSeconds) {
  for (int i = 0; i < 100; ++i) Set(i, i, Millisecond);
  Set("live", 1, Hour);
  File();
  EXPECT_EQ(Size(), 101);
  EXPECT_EQ(State().Filed(), 101);
  SweepIn(2000);
  EXPECT_EQ(Size(), 1);
  EXPECT_EQ(Get("live"), rt::Any(1));
  EXPECT_EQ(State().Filed(), 1);
}

// Items whose expiry second lies far back, as after a sweep that came
// late, are swept too.
TEST_F(CacheTest, SweepCatchesUpWithPastSeconds) {
  Set("long ago", 1, -100 * Second);
  Set("a while ago", 1, -10 * Second);
  SweepIn(0);
  EXPECT_EQ(Size(), 0);
  EXPECT_EQ(State().Filed(), 0);
}

// An item written again without expiry (which files nothing) is kept
// when its old second is swept, and leaves that filing.
TEST_F(CacheTest, ItemWrittenAgainOutlivesItsOldSecond) {
  Set("k", 1, Millisecond);
  File();
  Set("k", 2);
  SweepIn(2000);
  EXPECT_EQ(Get("k"), rt::Any(2));
  EXPECT_EQ(State().Filed(), 0);
  Set("k", 3, Millisecond);
  SweepIn(2000);
  EXPECT_EQ(Size(), 0);
}

// Writes that keep the live item or store nothing file nothing: the item
// is found and swept at its own expiry.
TEST_F(CacheTest, KeptItemExpiresAtItsOwnTime) {
  Set("k", 1, Hour);
  EXPECT_EQ(c->MustGetOrSet(Ctx(), "k", 2, Millisecond).Val(), rt::Any(1));
  EXPECT_FALSE(c->SetIfNotExist(Ctx(), "k", 2, Millisecond).value);
  Producer nil{Producer::kNil};
  EXPECT_TRUE(c->MustGetOrSetFuncLock(Ctx(), "other", nil.Func(), Millisecond).Val().IsNil());
  SweepIn(2000);
  EXPECT_EQ(Get("k"), rt::Any(1));
  EXPECT_EQ(State().Filed(), 1);
}

// Overwritten, removed and cleared keys leave no filings behind.
TEST_F(CacheTest, FilingsStayBounded) {
  for (int round = 0; round < 50; ++round) {
    for (int i = 0; i < 100; ++i) {
      Set(i, round, (1 + round) * Hour);
      Set(std::to_string(round * 100 + i), i, Hour);
      ASSERT_FALSE(c->Remove(Ctx(), std::to_string(round * 100 + i)).value.Val().IsNil());
    }
    if (round % 10 == 0) File();
  }
  File();
  EXPECT_EQ(State().Filed(), 100);
  EXPECT_EQ(Size(), 100);
  for (int i = 0; i < 50; ++i) ASSERT_FALSE(c->Remove(Ctx(), i).value.Val().IsNil());
  SweepIn(0);
  EXPECT_EQ(State().Filed(), 50);
  ASSERT_EQ(c->Clear(Ctx()), nullptr);
  SweepIn(0);
  EXPECT_EQ(State().Filed(), 0);
}

// Most keys of a second moving to another: the second is compacted, and
// the keys that stayed are still swept with it.
TEST_F(CacheTest, KeysMovingAwayLeaveTheirSecondCompacted) {
  for (int i = 0; i < 1000; ++i) Set(i, i, Hour);
  File();
  for (int i = 0; i < 900; ++i) Set(i, i, 2 * Hour);
  File();
  EXPECT_EQ(State().Filed(), 1000);
  SweepIn(90 * 60 * 1000);
  EXPECT_EQ(Size(), 900);
  EXPECT_EQ(State().Filed(), 900);
  SweepIn(3 * 60 * 60 * 1000);
  EXPECT_EQ(Size(), 0);
  EXPECT_EQ(State().Filed(), 0);
}

// A key removed and stored again before a sweep is filed once, under its
// new expiry.
TEST_F(CacheTest, RemovedAndStoredAgainIsFiledOnce) {
  Set("k", 1, Hour);
  SweepIn(0);
  ASSERT_FALSE(c->Remove(Ctx(), "k").value.Val().IsNil());
  Set("k", 2, Hour);
  SweepIn(0);
  EXPECT_EQ(State().Filed(), 1);
  Set("k", 3, Millisecond);
  SweepIn(2000);
  EXPECT_EQ(Size(), 0);
  EXPECT_EQ(State().Filed(), 0);
}

class BoundedCacheTest : public CacheTest {
 protected:
  BoundedCacheTest() : CacheTest(2) {}
};

TEST_F(BoundedCacheTest, LeastRecentlyUsedGoes) {
  Set("a", 1);
  Set("b", 2);
  Set("c", 3);
  EXPECT_EQ(Size(), 3);  // enforced by the sweep
  SweepIn(0);
  EXPECT_EQ(SortedKeys(), (std::vector<std::string>{"b", "c"}));
}

TEST_F(BoundedCacheTest, ReadCountsAsLaterUse) {
  Set("a", 1);
  Set("b", 2);
  Set("c", 3);
  EXPECT_EQ(Get("a"), rt::Any(1));
  SweepIn(0);
  EXPECT_EQ(SortedKeys(), (std::vector<std::string>{"a", "c"}));
}

// A removed key leaves the record: it takes no place that a live item
// then loses.
TEST_F(BoundedCacheTest, RemovalIsNoUse) {
  Set("b", 1);
  Set("a", 1);
  SweepIn(0);  // the record is a, b
  ASSERT_FALSE(c->Remove(Ctx(), "a").value.Val().IsNil());
  Set("c", 1);
  SweepIn(0);
  EXPECT_EQ(SortedKeys(), (std::vector<std::string>{"b", "c"}));
}

TEST_F(BoundedCacheTest, ManyTasksAtOnce) {
  constexpr int kThreads = 8;
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; !stop; ++i) {
        const rt::Any key = (i + t) % 16;
        switch (i % 7) {
          case 0: ASSERT_EQ(c->Set(Ctx(), key, i, Millisecond), nullptr); break;
          case 1: (void)Get(key); break;
          case 2: (void)c->MustGetOrSet(Ctx(), key, i, 0); break;
          case 3: (void)c->Remove(Ctx(), key); break;
          case 4: (void)c->MustKeys(Ctx()); break;
          case 5: (void)c->UpdateExpire(Ctx(), key, Hour); break;
          case 6: (void)c->MustGetOrSetFuncLock(Ctx(), key, Producer{Producer::kValue}.Func(), 0); break;
        }
      }
    });
  }
  for (int sweep = 0; sweep < 20; ++sweep) SweepIn(sweep % 2 ? 2000 : 0);
  stop = true;
  for (auto& t : threads) t.join();
  SweepIn(2000);
  EXPECT_LE(Size(), 2);
}

// The producers of GetOrSetFuncLock hold up only the callers of their
// own key.
class ProductionTest : public CacheTest {
 protected:
  // Waits, with a generous bound, for flag; whether it came.
  static bool Await(const std::atomic<bool>& flag) { return testutil::WaitFor([&] { return flag.load(); }, 20s); }
};

// A's producer waits for B's get-or-set to complete, and B's producer
// waits for A's producer to have started: they must not wait for each
// other through the cache.
TEST_F(ProductionTest, ProducersOfTwoKeysDoNotWaitForEachOther) {
  std::atomic<bool> a_started{false}, b_done{false};
  std::thread b([&] {
    ASSERT_TRUE(Await(a_started));
    auto [v, err] = c->GetOrSetFuncLock(Ctx(), "b", [&](const rt::Context&) -> rt::Result<rt::Any> {
      return {rt::Any("made b"), nullptr};
    }, Hour);
    EXPECT_EQ(v.Val(), rt::Any("made b"));
    b_done = true;
  });
  auto [v, err] = c->GetOrSetFuncLock(Ctx(), "a", [&](const rt::Context&) -> rt::Result<rt::Any> {
    a_started = true;
    EXPECT_TRUE(Await(b_done));
    return {rt::Any("made a"), nullptr};
  }, Hour);
  b.join();
  EXPECT_EQ(v.Val(), rt::Any("made a"));
  EXPECT_EQ(Get("b"), rt::Any("made b"));
}

TEST_F(ProductionTest, ManyCallersOfOneKeyProduceOnce) {
  constexpr int kCallers = 16;
  std::atomic<int> calls{0}, arrived{0};
  const ycache::Func f = [&](const rt::Context&) -> rt::Result<rt::Any> {
    ++calls;
    // Every caller is on its way before the value is made.
    EXPECT_TRUE(testutil::WaitFor([&] { return arrived.load() == kCallers; }, 20s));
    return {rt::Any("made"), nullptr};
  };
  std::vector<std::thread> callers;
  for (int i = 0; i < kCallers; ++i) {
    callers.emplace_back([&] {
      ++arrived;
      EXPECT_EQ(c->MustGetOrSetFuncLock(Ctx(), "k", f, Hour).Val(), rt::Any("made"));
    });
  }
  for (auto& t : callers) t.join();
  EXPECT_EQ(calls, 1);
}

// A store or removal of the key while its producer is at work comes
// after the producer's store, as it would after a whole-cache lock.
TEST_F(ProductionTest, WritesOfTheKeyWaitForItsProducer) {
  struct Case {
    const char* name;
    std::function<void(ycache::Cache&)> write;
    rt::Any after;  // the value of "k" afterwards
  };
  const Case cases[] = {
      {"Set", [](ycache::Cache& c) { ASSERT_EQ(c.Set(Ctx(), "k", "set", 0), nullptr); }, "set"},
      {"Remove", [](ycache::Cache& c) { (void)c.Remove(Ctx(), "k"); }, nullptr},
      {"Update", [](ycache::Cache& c) { EXPECT_EQ(c.Update(Ctx(), "k", "updated").old.Val(), rt::Any("made")); },
       "updated"},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    (void)c->Remove(Ctx(), "k");
    std::atomic<bool> started{false};
    std::thread writer;
    EXPECT_EQ(c->MustGetOrSetFuncLock(Ctx(), "k", [&](const rt::Context&) -> rt::Result<rt::Any> {
      writer = std::thread([&] { tc.write(*c); });
      // Time for a writer that does not wait to get ahead of the store.
      std::this_thread::sleep_for(20ms);
      return {rt::Any("made"), nullptr};
    }, Hour).Val(), rt::Any("made"));
    writer.join();
    EXPECT_EQ(Get("k"), tc.after);
  }
}

// A producer that panics leaves the key free for the next one.
TEST_F(ProductionTest, PanickingProducerFreesTheKey) {
  const ycache::Func panics = [](const rt::Context&) -> rt::Result<rt::Any> { rt::Throw(rt::Any("boom")); };
  EXPECT_EQ(testutil::PanicText([&] { (void)c->GetOrSetFuncLock(Ctx(), "k", panics, Hour); }), "boom");
  Producer p{Producer::kValue};
  EXPECT_EQ(c->MustGetOrSetFuncLock(Ctx(), "k", p.Func(), Hour).Val(), rt::Any("made"));
  ASSERT_EQ(c->Set(Ctx(), "k", 1, 0), nullptr);
}

// A clear while the producer works drops what it made.
TEST_F(ProductionTest, ClearDuringProductionDropsTheValue) {
  EXPECT_EQ(c->MustGetOrSetFuncLock(Ctx(), "k", [&](const rt::Context&) -> rt::Result<rt::Any> {
    EXPECT_EQ(c->Clear(Ctx()), nullptr);
    return {rt::Any("made"), nullptr};
  }, Hour).Val(), rt::Any("made"));
  EXPECT_EQ(Size(), 0);
}

// Readers never see a writer's work half done, and writers exclude each
// other.
TEST(StripedMutex, ReadersSeeWholeWrites) {
  ycache::detail::StripedMutex mu;
  std::int64_t a = 0, b = 0;
  std::atomic<int> torn{0};
  constexpr int kRounds = 2000;
  std::vector<std::thread> tasks;
  for (int t = 0; t < 8; ++t) {
    tasks.emplace_back([&, t] {
      for (int i = 0; i < kRounds; ++i) {
        if (t % 2 == 0) {
          std::unique_lock hold(mu);
          ++a;
          ++b;
        } else {
          std::shared_lock hold(mu);
          if (a != b) ++torn;
        }
      }
    });
  }
  for (auto& t : tasks) t.join();
  EXPECT_EQ(torn, 0);
  EXPECT_EQ(a, 4 * kRounds);
  EXPECT_EQ(b, 4 * kRounds);
}

ytimer::Entry SweepJobOf(const ycache::Cache& c) {
  auto& adapter = dynamic_cast<ycache::AdapterMemory&>(*c.GetAdapter());
  return *ycache::detail::Access::State(adapter).sweep_job;
}

TEST(CacheJob, CloseEndsTheSweep) {
  const rt::Ptr<ycache::Cache> c = ycache::New();
  const ytimer::Entry job = SweepJobOf(*c);
  ASSERT_EQ(c->Close(Ctx()), nullptr);
  EXPECT_TRUE(testutil::WaitFor([&] { return job.Status() == ytimer::StatusClosed; }, kJobWait));
  // Still readable and writable; nothing is deleted any more.
  ASSERT_EQ(c->Set(Ctx(), "k", 1, Millisecond), nullptr);
  std::this_thread::sleep_for(5ms);
  EXPECT_TRUE(c->MustGet(Ctx(), "k").IsNil());
  EXPECT_EQ(c->MustSize(Ctx()), 1);
  ASSERT_EQ(c->Set(Ctx(), "k", 2, 0), nullptr);
  EXPECT_EQ(Held(c->MustGet(Ctx(), "k")), rt::Any(2));
}

TEST(CacheJob, SweepsOnTheDefaultTimer) {
  const rt::Ptr<ycache::Cache> c = ycache::New();
  ASSERT_EQ(c->Set(Ctx(), "k", 1, Millisecond), nullptr);
  EXPECT_TRUE(testutil::WaitFor([&] { return c->MustSize(Ctx()) == 0; }, kJobWait));
  EXPECT_EQ(c->Close(Ctx()), nullptr);
}

// A cache dropped without Close ends its job and frees its items.
TEST(CacheJob, DroppedCacheEndsItsSweepAndFreesItsItems) {
  auto value = std::make_shared<std::string>("held");
  const std::weak_ptr<std::string> watch = value;
  rt::Ptr<ycache::Cache> c = ycache::New();
  const ytimer::Entry job = SweepJobOf(*c);
  ASSERT_EQ(c->Set(Ctx(), "k", rt::Any(rt::Ptr<std::string>(std::move(value))), 0), nullptr);
  c = nullptr;
  EXPECT_TRUE(testutil::WaitFor([&] { return watch.expired(); }, kJobWait));
  EXPECT_TRUE(testutil::WaitFor([&] { return job.Status() == ytimer::StatusClosed; }, kJobWait));
}

TEST(DefaultCache, IsOneCache) {
  const rt::Ptr<ycache::Cache>& c = ycache::Default();
  EXPECT_EQ(c.get(), ycache::Default().get());
  ASSERT_EQ(c->Set(Ctx(), "default", 1, 0), nullptr);
  EXPECT_EQ(Held(ycache::Default()->MustGet(Ctx(), "default")), rt::Any(1));
}

}  // namespace
