/*
 * Exercises the insertion-ordered map through its public calls, comparing keys, values, walk order
 * and JSON text with literal lists. The expectations fix one rule from several sides: a key holds
 * its place while it is present and loses it on removal or clear. The last test drives a locking
 * map from eight threads.
 */
#include "container/ymap/list_map.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using ymap::ListMap;

rt::AnyList KeysOf(const ListMap& m) { return m.Keys(); }

TEST(ListMap, KeepsFirstPlace) {
  for (bool safe : {false, true}) {
    ListMap m(safe);
    m.Set("a", 1);
    m.Set("b", 2);
    // Replaces the value 1 by 3 but leaves "a" in front of "b".
    m.Set("a", 3);
    EXPECT_EQ(KeysOf(m), (rt::AnyList{"a", "b"}));
    std::vector<std::pair<rt::Any, rt::Any>> seen;
    m.Iterator([&](const rt::Any& k, const rt::Any& v) {
      seen.emplace_back(k, v);
      return true;
    });
    EXPECT_EQ(seen, (std::vector<std::pair<rt::Any, rt::Any>>{{"a", 3}, {"b", 2}}));
    EXPECT_EQ(m.Size(), 2);
    EXPECT_EQ(m.String(), R"({"a":3,"b":2})");
  }
}

TEST(ListMap, MissingKeyAndEarlyStop) {
  ListMap m(false);
  EXPECT_TRUE(m.Get("x").IsNil());
  EXPECT_TRUE(m.GetVar("x").IsNil());
  EXPECT_FALSE(m.Contains("x"));
  m.Set("a", 1);
  m.Set("b", 2);
  int calls = 0;
  // ++calls < 1 is already false on the first call, so the walk must stop with "b" unvisited.
  m.IteratorAsc([&](const rt::Any&, const rt::Any&) { return ++calls < 1; });
  EXPECT_EQ(calls, 1);
  std::vector<rt::Any> desc;
  m.IteratorDesc([&](const rt::Any& k, const rt::Any&) {
    desc.push_back(k);
    return true;
  });
  EXPECT_EQ(desc, (std::vector<rt::Any>{"b", "a"}));
}

TEST(ListMap, ClearThenNewOrder) {
  ListMap m(false);
  m.Set("a", 1);
  m.Set("b", 2);
  m.Clear();
  m.Set("b", 1);
  m.Set("a", 2);
  EXPECT_EQ(KeysOf(m), (rt::AnyList{"b", "a"}));
}

TEST(ListMap, ZeroRecord) {
  ListMap m;
  EXPECT_EQ(m.Size(), 0);
  EXPECT_TRUE(m.IsEmpty());
  EXPECT_TRUE(m.Get("a").IsNil());
  EXPECT_FALSE(m.Contains("a"));
  EXPECT_EQ(m.Keys().Len(), 0u);
  int calls = 0;
  m.IteratorAsc([&](const rt::Any&, const rt::Any&) { return ++calls > 0; });
  EXPECT_EQ(calls, 0);
  m.Set("a", 1);
  EXPECT_EQ(m.Size(), 1);
}

TEST(ListMap, TextAndIntegerAreTwoKeys) {
  ListMap m(false);
  m.Set("1", "text");
  m.Set(1, "int");
  // Keys compare by type as well as value, so the text and the number do not meet.
  EXPECT_EQ(KeysOf(m), (rt::AnyList{"1", 1}));
}

TEST(ListMap, RemoveFreesThePlace) {
  ListMap m(false);
  m.Set("a", 1);
  m.Set("b", 2);
  EXPECT_EQ(m.Remove("a"), rt::Any(1));
  EXPECT_TRUE(m.Remove("a").IsNil());
  // "a" comes back as a new key and so goes behind "b"; Values follows the same order, 2 then 3.
  m.Set("a", 3);
  EXPECT_EQ(KeysOf(m), (rt::AnyList{"b", "a"}));
  EXPECT_EQ(m.Values(), (rt::AnyList{2, 3}));
}

TEST(ListMap, SafeUnderEightThreads) {
  ListMap m(true);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 300; ++i) {
        // Each thread runs through the keys 0 to 39, so 40 entries remain however the threads
        // interleave.
        m.Set(i % 40, t);
        (void)m.Get(i % 40);
        if (i % 50 == 0) (void)m.Keys();
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(m.Size(), 40);
}

}  // namespace
