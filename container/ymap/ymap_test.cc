/*
 * Checks the four hash-ordered maps against exact results: the nil rules of the get-or-set calls,
 * pops, merges, copies, JSON, and walks made through run-time method lookup. Call counters show
 * whether a factory or callback ran. Where a map takes in or hands out a table, a test changes one
 * side and looks at the other to tell sharing from copying. Two tests use several threads, one to
 * show that opposite merges finish and one to show that a locked factory runs once per key.
 */
#include "container/ymap/ymap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "internal/rt/method.h"
#include "internal/rt/slice.h"
#include "util/yconv/yconv.h"

namespace {

using ymap::AnyAnyMap;
using ymap::IntAnyMap;
using ymap::StrAnyMap;
using ymap::StrStrMap;

rt::Bytes J(std::string_view s) { return rt::BytesOf(s); }

TEST(StrAnyMap, SetSearchAndNil) {
  for (bool safe : {false, true}) {
    StrAnyMap m(safe);
    // Set stores nil as a real entry, while the get-or-set and set-if-absent calls below leave nil
    // out, so the final size is 1.
    m.Set("a", nullptr);
    auto [v, found] = m.Search("a");
    EXPECT_TRUE(v.IsNil());
    EXPECT_TRUE(found);
    EXPECT_TRUE(m.Contains("a"));
    EXPECT_TRUE(m.GetOrSet("b", nullptr).IsNil());
    EXPECT_FALSE(m.Contains("b"));
    // True although nothing gets stored: the result says that the key was absent, not that an
    // entry was made.
    EXPECT_TRUE(m.SetIfNotExist("c", nullptr));
    EXPECT_FALSE(m.Contains("c"));
    EXPECT_FALSE(m.SetIfNotExist("a", 1));
    EXPECT_EQ(m.Size(), 1);
  }
}

TEST(StrAnyMap, GetOrSetFamily) {
  int calls = 0;
  ymap::Factory make = [&] {
    ++calls;
    return rt::Any(7);
  };
  ymap::Factory none = [&] {
    ++calls;
    return rt::Any();
  };
  StrAnyMap m(true);
  // A factory given as the value is called; Set stores the function itself.
  EXPECT_EQ(m.GetOrSet("f", rt::Any(make)), rt::Any(7));
  m.Set("g", rt::Any(make));
  EXPECT_TRUE(m.Get("g").Is<ymap::Factory>());
  EXPECT_EQ(m.GetOrSetFuncLock("f", make), rt::Any(7));
  // This form runs its factory outside the write lock, yet it must look for the key first: "f" is
  // present, so calls stays at 1.
  EXPECT_EQ(m.GetOrSetFunc("f", make), rt::Any(7));
  EXPECT_EQ(calls, 1);
  // A factory giving nil stores nothing and runs again next time.
  EXPECT_TRUE(m.GetOrSetFuncLock("n", none).IsNil());
  EXPECT_TRUE(m.GetOrSetFuncLock("n", none).IsNil());
  EXPECT_TRUE(m.GetOrSetFunc("n", none).IsNil());
  // One run of make and three of none.
  EXPECT_EQ(calls, 4);
  EXPECT_FALSE(m.Contains("n"));
  EXPECT_TRUE(m.SetIfNotExistFuncLock("h", make));
  // "h" is present, so make does not run. The runs for "h", "i" and "j" raise the count from 4 to
  // 7.
  EXPECT_FALSE(m.SetIfNotExistFunc("h", make));
  EXPECT_TRUE(m.SetIfNotExistFunc("i", make));
  EXPECT_EQ(m.GetVarOrSet("i", 1).Int(), 7);
  EXPECT_EQ(m.GetVarOrSetFuncLock("j", make).Int(), 7);
  EXPECT_EQ(calls, 7);
  EXPECT_TRUE(m.GetVar("missing").IsNil());
}

TEST(StrAnyMap, Pops) {
  struct Case {
    std::int64_t size, taken;
  };
  // A negative size takes everything, a size above 3 is cut to 3, and zero gives a nil table
  // rather than an empty one.
  for (Case c : {Case{0, 0}, Case{-1, 3}, Case{-3, 3}, Case{2, 2}, Case{10, 3}}) {
    StrAnyMap m(false);
    m.Sets(StrAnyMap::Data{{"a", 1}, {"b", 2}, {"c", 3}});
    rt::AnyMap out = m.Pops(c.size);
    EXPECT_EQ(out.IsNil(), c.taken == 0) << c.size;
    EXPECT_EQ(static_cast<std::int64_t>(out.Len()), c.taken) << c.size;
    EXPECT_EQ(m.Size(), 3 - c.taken) << c.size;
  }
  EXPECT_TRUE(StrAnyMap(false).Pops(-1).IsNil());
}

TEST(Maps, PopOnEmptyGivesZeroPair) {
  StrStrMap ss(false);
  ss.Set("k", "v");
  EXPECT_EQ(ss.Pop(), (std::pair<std::string, std::string>("k", "v")));
  // Pop has no sign for an empty map: it gives the zero value of both types, just as a stored pair
  // of empty texts would.
  EXPECT_EQ(ss.Pop(), (std::pair<std::string, std::string>("", "")));
  auto [ik, iv] = IntAnyMap(false).Pop();
  EXPECT_EQ(ik, 0);
  EXPECT_TRUE(iv.IsNil());
  auto [ak, av] = AnyAnyMap(false).Pop();
  EXPECT_TRUE(ak.IsNil() && av.IsNil());
}

TEST(Maps, ZeroRecordReadsEmpty) {
  StrAnyMap s;
  EXPECT_EQ(s.Size(), 0);
  EXPECT_TRUE(s.Get("a").IsNil());
  EXPECT_EQ(s.Keys().Len(), 0u);
  int calls = 0;
  s.Iterator([&](const rt::Any&, const rt::Any&) { return ++calls > 0; });
  EXPECT_EQ(calls, 0);
  // A text-keyed map without storage marshals as JSON null; AnyAnyMap gives an object even then.
  EXPECT_EQ(s.String(), "null");
  EXPECT_EQ(AnyAnyMap().String(), "{}");
  s.Set("a", 1);
  EXPECT_EQ(s.Size(), 1);
}

// Code that holds a map only as an Any walks it, and reads it as a Var,
// through the method table.
TEST(Maps, WalkedThroughTheMethodTable) {
  using Pairs = std::vector<std::pair<rt::Any, rt::Any>>;
  ymap::ListMap ordered(false);
  ordered.Set("b", 1);
  ordered.Set(2, "x");
  ordered.Set("a", 3);
  struct Case {
    rt::Any map;
    Pairs want;  // in walk order for the ListMap, sorted by key text for the hash maps
  };
  const Case cases[] = {
      {rt::Any(StrAnyMap(StrAnyMap::Data{{"a", 1}, {"b", "x"}}, false)), {{"a", 1}, {"b", "x"}}},
      {rt::Any(StrStrMap(StrStrMap::Data{{"a", "1"}}, true)), {{"a", "1"}}},
      {rt::Any(IntAnyMap(IntAnyMap::Data{{rt::Int(7), 1}}, false)), {{rt::Int(7), 1}}},
      {rt::Any(AnyAnyMap(AnyAnyMap::Data{{rt::Any(1.5), rt::Any(true)}}, false)), {{1.5, true}}},
      {rt::Any(ordered), {{"b", 1}, {2, "x"}, {"a", 3}}},
  };
  for (const Case& c : cases) {
    const rt::Type* t = c.map.type();
    auto walk = rt::FindMethod<void(ymap::WalkFunc)>(t, "Iterator");
    // Stops the test if the lookup fails, because walk is called right below.
    ASSERT_TRUE(walk) << t->name;
    Pairs seen;
    walk(c.map.data(), [&](const rt::Any& k, const rt::Any& v) {
      seen.emplace_back(k, v);
      return true;
    });
    // Hash order is not fixed, so those pairs are sorted before comparing. The ListMap stays as
    // walked, since its order is part of the check.
    if (t != rt::TypeOf<ymap::ListMap>()) {
      std::sort(seen.begin(), seen.end(), [](const auto& a, const auto& b) { return yconv::String(a.first) < yconv::String(b.first); });
    }
    EXPECT_EQ(seen, c.want) << t->name;

    int calls = 0;  // reflect's Call, stopped by the callback
    // False on the first call, so the count must end at 1; the two-entry StrAnyMap would reach 2
    // if the stop were ignored. The WalkFunc type makes the argument match the method's parameter.
    ymap::WalkFunc first = [&](const rt::Any&, const rt::Any&) { return ++calls > 1; };
    t->MethodByName("Iterator")->Call(c.map.data(), {rt::Any(first)});
    EXPECT_EQ(calls, 1) << t->name;
  }

  StrAnyMap m(StrAnyMap::Data{{"n", "12"}}, true);
  const rt::Method* get_var = rt::TypeOf<StrAnyMap>()->MethodByName("GetVar");
  ASSERT_NE(get_var, nullptr);
  EXPECT_EQ(get_var->type->name, "func(string) yvar.Var");
  rt::Slice<rt::Any> out = get_var->Call(&m, {rt::Any(std::string("n"))});
  ASSERT_EQ(out.Len(), 1u);
  // The stored text "12" becomes the number 12 when the Var is read, not when the entry is stored.
  EXPECT_EQ(out[0].Get<yvar::Var>().Int(), 12);
  EXPECT_EQ(rt::TypeOf<StrStrMap>()->MethodByName("GetVar"), nullptr);  // its values are texts
}

TEST(Maps, Merge) {
  StrAnyMap zero;
  zero.Merge(zero);
  EXPECT_EQ(zero.Size(), 0);
  StrAnyMap a(true), b(true);
  a.Set("x", 1);
  // With locking on, this would wait on itself if the source were read while the write lock was
  // held.
  a.Merge(a);
  EXPECT_EQ(a.Size(), 1);
  b.Set("x", 2);
  b.Set("y", 3);
  zero.Merge(b);
  EXPECT_EQ(zero.Size(), 2);
  a.Merge(b);
  // The incoming value wins: "x" goes from 1 to 2, and "y" is added.
  EXPECT_EQ(a.Get("x"), rt::Any(2));
  EXPECT_EQ(a.Size(), 2);
}

// Each task merges the other map into its own: the other is read into a
// copy before the own lock is taken, so neither waits on the other.
TEST(Maps, OppositeMergesDoNotDeadlock) {
  StrAnyMap a(true), b(true);
  a.Set("a", 1);
  b.Set("b", 2);
  std::thread t1([&] {
    for (int i = 0; i < 2000; ++i) a.Merge(b);
  });
  std::thread t2([&] {
    for (int i = 0; i < 2000; ++i) b.Merge(a);
  });
  std::thread t3([&] {
    // IsSubOf involves both maps, so calling it both ways adds readers that could close a lock
    // cycle with the two merges.
    for (int i = 0; i < 2000; ++i) (void)a.IsSubOf(b), (void)b.IsSubOf(a);
  });
  t1.join();
  t2.join();
  t3.join();
  EXPECT_EQ(a.Size(), 2);
  EXPECT_EQ(b.Size(), 2);
}

TEST(Maps, IsSubOf) {
  StrAnyMap a(false), b(false), empty(false);
  a.Set("a", 1);
  b.Set("a", "1");
  EXPECT_TRUE(a.IsSubOf(a));
  EXPECT_TRUE(empty.IsSubOf(a));
  // The key matches, but the number 1 and the text "1" are different values. Once the values
  // agree, the extra "b" on the other side does no harm.
  EXPECT_FALSE(a.IsSubOf(b));
  b.Set("a", 1);
  b.Set("b", 2);
  EXPECT_TRUE(a.IsSubOf(b));
}

TEST(Maps, Flip) {
  StrAnyMap s(false);
  s.Set("a", 1);
  s.Flip();
  EXPECT_EQ(s.Get("1"), rt::Any("a"));
  IntAnyMap i(false);
  i.Set(1, "2");
  i.Flip();
  // The text "2" became the integer key 2. The old key comes back as rt::Int, and the expected
  // value must have that type because Any compares types too.
  EXPECT_EQ(i.Get(2), rt::Any(rt::Int(1)));
  StrStrMap ss(false);
  ss.Set("k", "v");
  ss.Flip();
  EXPECT_EQ(ss.Get("v"), "k");
  AnyAnyMap aa(false);
  aa.Set(1, "x");
  aa.Flip();
  EXPECT_EQ(aa.Get("x"), rt::Any(1));
}

TEST(Maps, CloneKeepsSafety) {
  AnyAnyMap aa(true);
  // AnyAnyMap takes the locking choice as an argument that defaults to false; the other three
  // carry over their own setting.
  EXPECT_FALSE(aa.Clone().IsSafe());
  EXPECT_TRUE(aa.Clone(true).IsSafe());
  EXPECT_TRUE(IntAnyMap(true).Clone().IsSafe());
  EXPECT_TRUE(StrAnyMap(true).Clone().IsSafe());
  EXPECT_TRUE(StrStrMap(true).Clone().IsSafe());
  EXPECT_FALSE(StrAnyMap(false).Clone().IsSafe());
}

TEST(Maps, DeepCopyDoesNotShareNested) {
  StrAnyMap s(true);
  rt::AnyMap nested{{"k", 1}};
  s.Set("n", nested);
  rt::Any copy = s.DeepCopy();
  const StrAnyMap& c = copy.Get<StrAnyMap>();
  EXPECT_TRUE(c.IsSafe());
  rt::Any inner = c.Get("n");
  // Changes the copy's nested table; had DeepCopy shared it, nested would now read 2.
  inner.Get<rt::AnyMap>().Set("k", 2);
  EXPECT_EQ(nested.Get("k"), rt::Any(1));
}

TEST(Maps, ClearLeavesHandedOutTable) {
  StrAnyMap s(false);
  s.Set("a", 1);
  rt::AnyMap before = s.Map();
  s.Clear();
  // Clear must not empty a table that a caller already holds, so before keeps its one entry.
  EXPECT_EQ(before.Len(), 1u);
  EXPECT_EQ(s.Size(), 0);
  StrAnyMap safe(true);
  safe.Set("a", 1);
  // A locking map hands out a fresh copy per call, so that no caller reads its storage without the
  // lock.
  EXPECT_NE(safe.Map().Identity(), safe.Map().Identity());
}

TEST(Maps, MapStrAny) {
  AnyAnyMap aa(false);
  aa.Set(1, "int");
  aa.Set("1", "text");
  // Both keys turn into the text "1". Which value survives depends on hash order, so just the
  // length is checked.
  EXPECT_EQ(aa.MapStrAny().Len(), 1u);
  IntAnyMap i(false);
  i.Set(7, "x");
  EXPECT_EQ(i.MapStrAny().Get("7"), rt::Any("x"));
  StrStrMap ss(false);
  ss.Set("k", "v");
  EXPECT_EQ(ss.MapStrAny().Get("k"), rt::Any("v"));
}

TEST(Maps, KeysAndValuesHaveSize) {
  StrAnyMap s(false);
  for (int i = 0; i < 20; ++i) s.Set(std::to_string(i), i);
  EXPECT_EQ(s.Keys().Len(), 20u);
  EXPECT_EQ(s.Values().Len(), 20u);
}

TEST(Maps, Filters) {
  StrAnyMap s(false);
  s.Set("zero", 0);
  s.Set("nil", nullptr);
  s.Set("nilmap", rt::AnyMap());
  s.Set("one", 1);
  StrAnyMap t = s.Clone();
  s.FilterNil();
  // The nil value and the nil table go; 0 is not nil and stays beside "one".
  EXPECT_EQ(s.Size(), 2);
  t.FilterEmpty();
  // Zero counts as empty as well, which leaves "one" alone.
  EXPECT_EQ(t.Size(), 1);
  EXPECT_TRUE(t.Contains("one"));
  StrStrMap ss(false);
  ss.Set("e", "");
  ss.Set("f", "x");
  ss.FilterEmpty();
  EXPECT_EQ(ss.Size(), 1);
}

TEST(Maps, Json) {
  StrAnyMap s(false);
  ASSERT_FALSE(s.UnmarshalJSON(J(R"({"n":12,"t":"x"})")));
  EXPECT_EQ(s.Get("n").type()->name, "json.Number");
  EXPECT_EQ(s.String(), R"({"n":12,"t":"x"})");
  ASSERT_FALSE(s.UnmarshalJSON(J("null")));
  // JSON null drops the storage of a StrAnyMap, and the map then prints as null.
  EXPECT_EQ(s.Size(), 0);
  EXPECT_EQ(s.String(), "null");
  StrAnyMap bad(false);
  rt::error err = bad.UnmarshalJSON(J("{"));
  ASSERT_TRUE(err);
  EXPECT_NE(err->Error().find("json.UnmarshalUseNumber failed"), std::string::npos);

  IntAnyMap i(false);
  ASSERT_FALSE(i.UnmarshalJSON(J(R"({"2":1,"10":"x"})")));
  // Members are ordered by key text, so "10" comes before "2".
  EXPECT_EQ(i.String(), R"({"10":"x","2":1})");
  // A key that is no integer is an error, and so is a non-text member for StrStrMap below; neither
  // is converted.
  EXPECT_TRUE(IntAnyMap(false).UnmarshalJSON(J(R"({"a":1})")));
  EXPECT_TRUE(StrStrMap(false).UnmarshalJSON(J(R"({"a":1})")));

  AnyAnyMap aa(false);
  aa.Set(1, "x");
  ASSERT_FALSE(aa.UnmarshalJSON(J("null")));
  // Unlike StrAnyMap, null leaves the entries alone here. The next object is added to them, and
  // the failed parse after it changes nothing, so the size ends at 2.
  EXPECT_EQ(aa.Size(), 1);
  ASSERT_FALSE(aa.UnmarshalJSON(J(R"({"k":true})")));
  EXPECT_EQ(aa.String(), R"({"1":"x","k":true})");
  EXPECT_TRUE(aa.UnmarshalJSON(J("[")));
  EXPECT_EQ(aa.Size(), 2);
}

TEST(Maps, UnmarshalValue) {
  AnyAnyMap aa(false);
  aa.Set(1, "x");
  ASSERT_FALSE(aa.UnmarshalValue(rt::AnyMap{{"k", 2}}));
  EXPECT_EQ(aa.Size(), 2);

  StrAnyMap s(false);
  s.Set("old", 1);
  rt::AnyMap table{{"k", 2}};
  ASSERT_FALSE(s.UnmarshalValue(table));
  EXPECT_FALSE(s.Contains("old"));
  s.Set("added", 3);
  EXPECT_TRUE(table.Contains("added"));  // the very table
  // Text that is no JSON gives no error here but leaves the map without storage, whereas IntAnyMap
  // below reports the failed decode of "{".
  ASSERT_FALSE(s.UnmarshalValue("no json"));
  EXPECT_EQ(s.String(), "null");

  IntAnyMap i(false);
  ASSERT_FALSE(i.UnmarshalValue(rt::AnyMap{{"7", 1}}));
  EXPECT_EQ(i.Get(7), rt::Any(1));
  EXPECT_TRUE(i.UnmarshalValue("{"));
  ASSERT_FALSE(i.UnmarshalValue(R"({"8":2})"));
  // The decoded 8 joins the 7 loaded before; loading an IntAnyMap does not replace.
  EXPECT_EQ(i.Size(), 2);

  StrStrMap ss(false);
  rt::Map<std::string, std::string> texts{{"a", "b"}};
  ASSERT_FALSE(ss.UnmarshalValue(texts));
  ss.Set("c", "d");
  EXPECT_TRUE(texts.Contains("c"));
}

TEST(Maps, AnyKeysMatchByTypeAndValue) {
  AnyAnyMap aa(false);
  aa.Set(1, "int");
  aa.Set(std::int64_t{1}, "int64");
  aa.Set("1", "text");
  EXPECT_EQ(aa.Size(), 3);
}

TEST(Maps, SafeUnderEightThreads) {
  StrAnyMap m(true);
  std::atomic<int> created{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 500; ++i) {
        const std::string key = std::to_string(i % 50);
        (void)m.GetOrSetFuncLock(key, [&] {
          ++created;
          return rt::Any(i);
        });
        m.Set("t" + std::to_string(t), i);
        (void)m.Get(key);
        if (i % 100 == 0) (void)m.Keys(), (void)m.String();
        (void)m.Remove("t" + std::to_string((t + 1) % 8));
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(created.load(), 50);
}

}  // namespace
