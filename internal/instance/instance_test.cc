/*
 * Checks the process-wide instance store: grouping by name, reuse of stored values, nil results,
 * nested creation and creation from several threads. The store keeps its entries from one test to
 * the next, so the tests use names of their own.
 */
#include "internal/instance/instance.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using instance::GetOrSetFuncLock;
using instance::detail::GroupIndex;

TEST(Instance, GroupOfName) {
  // The hash of an empty name is its start value: 5381 = 84 * 64 + 5, so group 5.
  EXPECT_EQ(GroupIndex(""), 5u);
  EXPECT_EQ(GroupIndex("a"), (5381u * 33 + 'a') % 64);
}

// Returns a name other than base that falls into base's group.
std::string SameGroupAs(const std::string& base) {
  // The suffix makes the name differ from base; about one in 64 tries hits the group.
  for (int i = 0;; ++i) {
    std::string name = base + "." + std::to_string(i);
    if (GroupIndex(name) == GroupIndex(base)) return name;
  }
}

TEST(Instance, SameGroupKeepsSeparateEntries) {
  const std::string a = "separate";
  const std::string b = SameGroupAs(a);
  EXPECT_EQ(GetOrSetFuncLock(a, [] { return rt::Any(1); }), rt::Any(1));
  EXPECT_EQ(GetOrSetFuncLock(b, [] { return rt::Any(2); }), rt::Any(2));
  // The entry for a exists by now, so this function is not run and the first value comes back.
  EXPECT_EQ(GetOrSetFuncLock(a, [] { return rt::Any(3); }), rt::Any(1));
}

TEST(Instance, NilIsNotStored) {
  int calls = 0;
  auto none = [&] {
    ++calls;
    return rt::Any();
  };
  EXPECT_TRUE(GetOrSetFuncLock("nil-result", none).IsNil());
  EXPECT_TRUE(GetOrSetFuncLock("nil-result", none).IsNil());
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(GetOrSetFuncLock("nil-result", [] { return rt::Any(4); }), rt::Any(4));
}

// The creation of one instance creates another of the same group.
TEST(Instance, FactoryMayCreateInSameGroup) {
  const std::string outer = "outer";
  const std::string inner = SameGroupAs(outer);
  // The inner call needs the group the outer one is working in; it would hang if the group's lock
  // were held during a creation.
  rt::Any got = GetOrSetFuncLock(outer, [&] {
    rt::Any dep = GetOrSetFuncLock(inner, [] { return rt::Any("inner"); });
    return rt::Any(dep.Get<std::string>() + "+outer");
  });
  EXPECT_EQ(got, rt::Any("inner+outer"));
  EXPECT_EQ(GetOrSetFuncLock(inner, [] { return rt::Any("again"); }), rt::Any("inner"));
}

TEST(Instance, CreatedOnceUnderEightThreads) {
  std::atomic<int> created{0};
  std::vector<std::thread> threads;
  std::vector<rt::Any> got(8);
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 20; ++i) {
        // All threads ask for the same 20 names but write to their own element of got, so just the
        // store itself is contended.
        got[t] = GetOrSetFuncLock("once." + std::to_string(i), [&, t] {
          ++created;
          return rt::Any(t);
        });
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(created.load(), 20);
}

}  // namespace
