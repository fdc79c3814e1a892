#include "os/ycache/ycache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "internal/rt/panic.h"
#include "internal/testutil/testutil.h"

namespace {

using namespace std::chrono_literals;
using std::chrono::nanoseconds;

const rt::Context& Ctx() {
  static const rt::Context ctx = rt::Background();
  return ctx;
}

std::int64_t NowMilli() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// A cache of its own, closed at the end of the test so its sweep ends.
// The sweep runs once a second: testutil::WaitFor's five seconds give it a
// few rounds.
class CacheTest : public ::testing::Test {
 protected:
  void TearDown() override { EXPECT_EQ(c->Close(Ctx()), nullptr); }

  rt::Any Get(const rt::Any& key) const { return c->MustGet(Ctx(), key); }
  bool Contains(const rt::Any& key) const { return c->MustContains(Ctx(), key); }
  std::int64_t Size() const { return c->MustSize(Ctx()); }
  void Set(const rt::Any& key, const rt::Any& value, nanoseconds ttl = 0ns) const {
    ASSERT_EQ(c->Set(Ctx(), key, value, ttl), nullptr);
  }
  rt::Int Filed() const { return dynamic_cast<ycache::AdapterMemory&>(*c->GetAdapter()).Filed(); }
  std::vector<std::string> SortedKeys() const {
    std::vector<std::string> keys = c->MustKeyStrings(Ctx()).ToVector();
    std::sort(keys.begin(), keys.end());
    return keys;
  }

  rt::Ptr<ycache::Cache> c = ycache::New();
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
  EXPECT_TRUE(Get("a").IsNil());
  EXPECT_FALSE(Contains("a"));
  Set("a", 1);
  Set("nil", nullptr);
  EXPECT_EQ(Get("a"), rt::Any(1));
  EXPECT_TRUE(Contains("nil"));  // a stored nil is an item
  EXPECT_TRUE(Get("nil").IsNil());
  Set("a", "two");
  EXPECT_EQ(Get("a"), rt::Any("two"));
  EXPECT_EQ(Size(), 2);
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
  Set("live", 1, 1h);
  Set("gone", 2, 1ms);
  Set("past", 3, -1s);
  EXPECT_TRUE(Get("past").IsNil());
  std::this_thread::sleep_for(5ms);
  EXPECT_TRUE(Get("gone").IsNil());
  EXPECT_FALSE(Contains("gone"));
  EXPECT_EQ(Get("live"), rt::Any(1));
  EXPECT_EQ(Size(), 3);
  EXPECT_EQ(SortedKeys(), std::vector<std::string>{"live"});
  EXPECT_EQ(c->MustValues(Ctx()), rt::AnyList{1});
  EXPECT_EQ(c->MustData(Ctx()), (ycache::AnyAnyMap{{"live", 1}}));
  EXPECT_LT(c->MustGetExpire(Ctx(), "gone"), 0ns);
}

TEST_F(CacheTest, GetExpire) {
  EXPECT_EQ(c->MustGetExpire(Ctx(), "missing"), nanoseconds(-1));
  Set("hour", 1, 1h);
  const nanoseconds hour = c->MustGetExpire(Ctx(), "hour");
  EXPECT_LE(hour, 1h);
  EXPECT_GT(hour, 1h - 1s);
  EXPECT_EQ(hour % 1ms, 0ns);  // whole milliseconds
  // Never expiring: the time left until 2262-04-11 23:47:16.854 UTC.
  Set("never", 1);
  const std::int64_t before = NowMilli();
  const nanoseconds never = c->MustGetExpire(Ctx(), "never");
  const nanoseconds until = std::chrono::milliseconds(9223372036854 - before);
  EXPECT_LE(never, until);
  EXPECT_GT(never, until - 1s);
}

TEST_F(CacheTest, OneMillisecondLivesThroughItsMillisecond) {
  std::int64_t at = 0;
  do {
    at = NowMilli();
    Set("k", 1, 1ms);
  } while (NowMilli() != at);  // set and checked within one millisecond
  EXPECT_EQ(Get("k"), rt::Any(1));
  std::this_thread::sleep_for(3ms);
  EXPECT_TRUE(Get("k").IsNil());
}

TEST_F(CacheTest, GetOrSetKeepsTheLiveItem) {
  EXPECT_EQ(c->MustGetOrSet(Ctx(), "k", 1, 0ns), rt::Any(1));
  EXPECT_EQ(c->MustGetOrSet(Ctx(), "k", 2, 0ns), rt::Any(1));
  Set("old", 1, -1s);  // expired: replaced
  EXPECT_EQ(c->MustGetOrSet(Ctx(), "old", 2, 0ns), rt::Any(2));
}

// What each producer form does with a producer giving a value, nil or an
// error: its value, its error, and what the cache holds afterwards.
TEST_F(CacheTest, ProducerForms) {
  enum Form { kGetOrSetValue, kGetOrSetFunc, kGetOrSetFuncLock, kSetIfNotExistValue, kSetIfNotExistFunc,
              kSetIfNotExistFuncLock };
  struct Case {
    Form form;
    Producer::Gives gives;
    rt::Any result;   // the value, or the truth value of the SetIfNotExist forms
    bool failed;      // the producer's error is returned
    bool stored;      // the key has an item afterwards
  };
  const Case cases[] = {
      {kGetOrSetValue, Producer::kValue, "made", false, true},
      {kGetOrSetValue, Producer::kNil, nullptr, false, false},
      {kGetOrSetValue, Producer::kError, nullptr, true, false},
      {kGetOrSetFunc, Producer::kValue, "made", false, true},
      {kGetOrSetFunc, Producer::kNil, nullptr, false, false},
      {kGetOrSetFunc, Producer::kError, nullptr, true, false},
      {kGetOrSetFuncLock, Producer::kValue, "made", false, true},
      {kGetOrSetFuncLock, Producer::kNil, nullptr, false, false},
      {kGetOrSetFuncLock, Producer::kError, nullptr, true, false},
      {kSetIfNotExistValue, Producer::kValue, true, false, true},
      {kSetIfNotExistValue, Producer::kNil, true, false, false},
      {kSetIfNotExistValue, Producer::kError, false, true, false},
      {kSetIfNotExistFunc, Producer::kValue, true, false, true},
      {kSetIfNotExistFunc, Producer::kNil, true, false, true},  // nil is stored
      {kSetIfNotExistFunc, Producer::kError, false, true, false},
      {kSetIfNotExistFuncLock, Producer::kValue, true, false, true},
      {kSetIfNotExistFuncLock, Producer::kNil, true, false, false},
      {kSetIfNotExistFuncLock, Producer::kError, false, true, false},
  };
  int i = 0;
  for (const Case& tc : cases) {
    SCOPED_TRACE(i);
    const rt::Any key = i++;
    Producer p{tc.gives};
    const ycache::Func f = p.Func();
    rt::Any result;
    rt::error err;
    auto bool_result = [&](rt::Result<bool> r) {
      result = r.value;
      err = r.err;
    };
    auto any_result = [&](rt::Result<rt::Any> r) {
      result = r.value;
      err = r.err;
    };
    switch (tc.form) {
      case kGetOrSetValue: any_result(c->GetOrSet(Ctx(), key, f, 1h)); break;
      case kGetOrSetFunc: any_result(c->GetOrSetFunc(Ctx(), key, f, 1h)); break;
      case kGetOrSetFuncLock: any_result(c->GetOrSetFuncLock(Ctx(), key, f, 1h)); break;
      case kSetIfNotExistValue: bool_result(c->SetIfNotExist(Ctx(), key, f, 1h)); break;
      case kSetIfNotExistFunc: bool_result(c->SetIfNotExistFunc(Ctx(), key, f, 1h)); break;
      case kSetIfNotExistFuncLock: bool_result(c->SetIfNotExistFuncLock(Ctx(), key, f, 1h)); break;
    }
    EXPECT_EQ(result, tc.result);
    EXPECT_EQ(static_cast<bool>(err), tc.failed);
    EXPECT_EQ(Contains(key), tc.stored);
    EXPECT_EQ(p.calls, 1);
    if (tc.stored && tc.gives == Producer::kValue) EXPECT_EQ(Get(key), rt::Any("made"));
  }
}

TEST_F(CacheTest, SetIfNotExistStoresOnce) {
  Producer p{Producer::kValue};
  EXPECT_TRUE(c->SetIfNotExist(Ctx(), "k", p.Func(), 1ms).value);
  EXPECT_FALSE(c->SetIfNotExist(Ctx(), "k", p.Func(), 1ms).value);
  EXPECT_EQ(p.calls, 1);
  EXPECT_FALSE(c->SetIfNotExistFunc(Ctx(), "k", p.Func(), 1h).value);
  EXPECT_FALSE(c->SetIfNotExistFuncLock(Ctx(), "k", p.Func(), 1h).value);
  EXPECT_LE(p.calls, 3);  // the millisecond may have passed
}

TEST_F(CacheTest, MustFormsPanicWithTheError) {
  Producer p{Producer::kError};
  try {
    (void)c->MustGetOrSetFunc(Ctx(), "k", p.Func(), 0ns);
    FAIL() << "no panic";
  } catch (const rt::Panic& panic) {
    EXPECT_EQ(panic.value().AsError()->Error(), "no value");
  }
  EXPECT_THROW((void)c->MustGetOrSetFuncLock(Ctx(), "k", p.Func(), 0ns), rt::Panic);
  EXPECT_THROW((void)c->MustGetOrSet(Ctx(), "k", p.Func(), 0ns), rt::Panic);
}

TEST_F(CacheTest, RemoveGivesTheLastValueRemoved) {
  Set("a", 1);
  Set("b", 2);
  Set("c", 3);
  EXPECT_EQ(c->Remove(Ctx(), "a", "missing", "b").value, rt::Any(2));
  EXPECT_TRUE(c->Remove(Ctx(), "missing").value.IsNil());
  EXPECT_TRUE(c->Remove(Ctx()).value.IsNil());
  EXPECT_EQ(SortedKeys(), std::vector<std::string>{"c"});
  const rt::Any keys[] = {"c"};
  EXPECT_EQ(c->Removes(Ctx(), keys), nullptr);
  EXPECT_EQ(Size(), 0);
}

TEST_F(CacheTest, UpdateKeepsTheExpiry) {
  auto missing = c->Update(Ctx(), "k", 1);
  EXPECT_FALSE(missing.exist);
  EXPECT_TRUE(missing.old.IsNil());
  Set("k", 1, -1s);  // expired, not yet swept
  auto updated = c->Update(Ctx(), "k", 2);
  EXPECT_TRUE(updated.exist);
  EXPECT_EQ(updated.old, rt::Any(1));
  EXPECT_TRUE(Get("k").IsNil());
  EXPECT_LT(c->MustGetExpire(Ctx(), "k"), 0ns);
  EXPECT_EQ(c->MustData(Ctx()).Len(), 0u);
}

TEST_F(CacheTest, UpdateExpire) {
  EXPECT_EQ(c->UpdateExpire(Ctx(), "missing", 1h).value, nanoseconds(-1));
  Set("k", 1, 1h);
  const nanoseconds old = c->UpdateExpire(Ctx(), "k", 1min).value;
  EXPECT_GT(old, 1h - 1s);
  EXPECT_LE(old, 1h);
  const nanoseconds left = c->MustGetExpire(Ctx(), "k");
  EXPECT_GT(left, 1min - 1s);
  EXPECT_LE(left, 1min);
  EXPECT_EQ(Get("k"), rt::Any(1));
}

TEST_F(CacheTest, SetMapKeysValuesClear) {
  ASSERT_EQ(c->SetMap(Ctx(), {{"a", 1}, {2, "b"}}, 1h), nullptr);
  EXPECT_EQ(SortedKeys(), (std::vector<std::string>{"2", "a"}));
  EXPECT_EQ(c->MustData(Ctx()), (ycache::AnyAnyMap{{"a", 1}, {2, "b"}}));
  EXPECT_EQ(c->MustValues(Ctx()).Len(), 2u);
  EXPECT_EQ(c->Clear(Ctx()), nullptr);
  EXPECT_EQ(Size(), 0);
  EXPECT_TRUE(Get("a").IsNil());
}

TEST_F(CacheTest, SweepDeletesExpiredItems) {
  for (int i = 0; i < 100; ++i) Set(i, i, 1ms);
  Set("live", 1, 1h);
  EXPECT_TRUE(testutil::WaitFor([&] { return Size() == 1; }));
  EXPECT_EQ(Get("live"), rt::Any(1));
  EXPECT_EQ(Filed(), 1);
}

// Items whose expiry second lies far back, as after a sweep that came
// late, are swept too.
TEST_F(CacheTest, SweepCatchesUpWithPastSeconds) {
  Set("long ago", 1, -100s);
  Set("a while ago", 1, -10s);
  EXPECT_TRUE(testutil::WaitFor([&] { return Size() == 0; }));
  EXPECT_EQ(Filed(), 0);
}

// Writes that keep the live item or store nothing file nothing: the item
// is found and swept at its own expiry.
TEST_F(CacheTest, KeptItemExpiresAtItsOwnTime) {
  Set("k", 1, 1500ms);
  EXPECT_EQ(c->MustGetOrSet(Ctx(), "k", 2, 1ms), rt::Any(1));
  EXPECT_FALSE(c->SetIfNotExist(Ctx(), "k", 2, 1ms).value);
  Producer nil{Producer::kNil};
  EXPECT_TRUE(c->MustGetOrSetFuncLock(Ctx(), "other", nil.Func(), 1ms).IsNil());
  EXPECT_TRUE(testutil::WaitFor([&] { return Size() == 0; }));
  EXPECT_EQ(Filed(), 0);
}

// Overwritten and removed keys leave no filings behind.
TEST_F(CacheTest, FilingsStayBounded) {
  for (int round = 0; round < 50; ++round) {
    for (int i = 0; i < 100; ++i) {
      Set(i, round, std::chrono::hours(1 + round));
      Set(std::to_string(round * 100 + i), i, 1h);
      ASSERT_FALSE(c->Remove(Ctx(), std::to_string(round * 100 + i)).value.IsNil());
    }
  }
  EXPECT_TRUE(testutil::WaitFor([&] { return Filed() == 100; }));
  EXPECT_EQ(Size(), 100);
  for (int i = 0; i < 100; ++i) ASSERT_FALSE(c->Remove(Ctx(), i).value.IsNil());
  EXPECT_TRUE(testutil::WaitFor([&] { return Filed() == 0; }));
}

class BoundedCacheTest : public CacheTest {
 protected:
  BoundedCacheTest() { c = ycache::New(2); }
};

TEST_F(BoundedCacheTest, LeastRecentlyUsedGoes) {
  Set("a", 1);
  Set("b", 2);
  Set("c", 3);
  EXPECT_EQ(Size(), 3);  // enforced by the sweep
  EXPECT_TRUE(testutil::WaitFor([&] { return Size() == 2; }));
  EXPECT_EQ(SortedKeys(), (std::vector<std::string>{"b", "c"}));
}

TEST_F(BoundedCacheTest, ReadCountsAsLaterUse) {
  Set("a", 1);
  Set("b", 2);
  Set("c", 3);
  EXPECT_EQ(Get("a"), rt::Any(1));
  EXPECT_TRUE(testutil::WaitFor([&] { return Size() == 2; }));
  EXPECT_EQ(SortedKeys(), (std::vector<std::string>{"a", "c"}));
}

// A removed key leaves the record: it takes no place that a live item
// then loses.
TEST_F(BoundedCacheTest, RemovalIsNoUse) {
  Set("b", 1);
  Set("a", 1);
  std::this_thread::sleep_for(1200ms);  // the record is a, b
  ASSERT_FALSE(c->Remove(Ctx(), "a").value.IsNil());
  Set("c", 1);
  std::this_thread::sleep_for(1200ms);
  EXPECT_EQ(SortedKeys(), (std::vector<std::string>{"b", "c"}));
}

TEST_F(CacheTest, CloseEndsTheSweep) {
  ASSERT_EQ(c->Close(Ctx()), nullptr);
  Set("k", 1, 1ms);
  std::this_thread::sleep_for(2500ms);
  EXPECT_TRUE(Get("k").IsNil());
  EXPECT_EQ(Size(), 1);
  Set("k", 2);
  EXPECT_EQ(Get("k"), rt::Any(2));
}

TEST_F(BoundedCacheTest, ManyTasksAtOnce) {
  constexpr int kThreads = 8;
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; !stop; ++i) {
        const rt::Any key = (i + t) % 16;
        switch (i % 6) {
          case 0: ASSERT_EQ(c->Set(Ctx(), key, i, 1ms), nullptr); break;
          case 1: (void)Get(key); break;
          case 2: (void)c->MustGetOrSet(Ctx(), key, i, 0ns); break;
          case 3: (void)c->Remove(Ctx(), key); break;
          case 4: (void)c->MustKeys(Ctx()); break;
          case 5: (void)c->UpdateExpire(Ctx(), key, 1h); break;
        }
      }
    });
  }
  std::this_thread::sleep_for(1500ms);  // a sweep or two runs meanwhile
  stop = true;
  for (auto& t : threads) t.join();
  EXPECT_TRUE(testutil::WaitFor([&] { return Size() <= 2; }));
}

TEST(DefaultCache, IsOneCache) {
  const rt::Ptr<ycache::Cache>& c = ycache::Default();
  EXPECT_EQ(c.get(), ycache::Default().get());
  ASSERT_EQ(c->Set(Ctx(), "default", 1, 0ns), nullptr);
  EXPECT_EQ(ycache::Default()->MustGet(Ctx(), "default"), rt::Any(1));
}

}  // namespace
