/*
 * Tests the map handle and the table behind it: nil and shared handles, agreement with std::map,
 * entries that stay in place, and ranges that change the map as they go. Sizes are chosen around 8
 * positions, where the table turns from scanning to its index.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

#include "internal/rt/panic.h"
#include "internal/rt/typeof.h"

namespace {

using StrMap = rt::Map<std::string, rt::Int>;

// Copying into a std::map makes the result independent of the table's order, and a failed emplace
// exposes an entry yielded twice.
std::map<std::string, rt::Int> Entries(const StrMap& m) {
  std::map<std::string, rt::Int> out;
  for (const auto& [k, v] : m) EXPECT_TRUE(out.emplace(k, v).second) << "key " << k << " yielded twice";
  return out;
}

TEST(MapHandle, NilEmptyAndShared) {
  StrMap nil;
  EXPECT_TRUE(nil.IsNil());
  EXPECT_EQ(nil.Find("a"), nullptr);
  EXPECT_EQ(nil.Get("a"), 0);
  EXPECT_FALSE(nil.Delete("a"));
  EXPECT_EQ(nil.begin(), nil.end());
  EXPECT_THROW(nil.Set("a", 1), rt::Panic);

  StrMap empty = StrMap::Make();
  EXPECT_FALSE(empty.IsNil());
  EXPECT_FALSE(empty == nil);
  StrMap alias = empty;
  alias.Set("a", 1);
  EXPECT_EQ(empty.Get("a"), 1);  // one table behind both handles
  EXPECT_EQ(alias.Identity(), empty.Identity());
  EXPECT_EQ((StrMap{{"a", 1}, {"b", 2}}), (StrMap{{"b", 2}, {"a", 1}}));
  EXPECT_FALSE((StrMap{{"a", 1}}) == (StrMap{{"a", 2}}));
}

// Random additions, replacements and deletions against std::map, across the
// sizes where the table searches by scanning and where it uses its index.
TEST(MapHandle, AgreesWithAnOrderedMap) {
  // With 3 or 8 keys the table only ever scans; 9 can build the index if all are held at once.
  for (const std::size_t keys : {3u, 8u, 9u, 40u, 3000u}) {
    std::mt19937 rng(static_cast<unsigned>(keys));
    // The hints come to 3, 1, 2, 5 and 4, so the first block differs in size from run to run.
    StrMap m = StrMap::Make(keys % 7);
    std::map<std::string, rt::Int> want;
    for (std::size_t step = 0; step < 20 * keys; ++step) {
      const std::string k = "key" + std::to_string(rng() % keys);
      if (rng() % 3 == 0) {
        EXPECT_EQ(m.Delete(k), want.erase(k) == 1);
      } else {
        const rt::Int v = static_cast<std::int64_t>(step);
        m.Set(k, v);
        want[k] = v;
      }
      const rt::Int* found = m.Find(k);
      // ASSERT stops here on a mismatch, since want[k] below would add a missing key to the
      // reference map.
      ASSERT_EQ(found != nullptr, want.count(k) == 1) << k;
      if (found) {
        EXPECT_EQ(*found, want[k]);
      }
    }
    EXPECT_EQ(m.Len(), want.size());
    EXPECT_EQ(Entries(m), want) << keys << " keys";
    m.Clear();
    EXPECT_EQ(m.Len(), 0u);
    EXPECT_EQ(m.begin(), m.end());
    // Clear keeps the blocks and any index, so this checks that they can be filled again.
    m.Set("again", 1);
    EXPECT_EQ(Entries(m), (std::map<std::string, rt::Int>{{"again", 1}}));
  }
}

TEST(MapHandle, FoundEntriesStayInPlaceWhileTheMapGrows) {
  StrMap m = StrMap::Make();
  m.Set("first", 1);
  rt::Int* first = m.Find("first");
  // The first block has 4 slots, so 1001 entries need eight more blocks and several index
  // rebuilds.
  for (int i = 0; i < 1000; ++i) m.Set(std::to_string(i), i);
  EXPECT_EQ(m.Find("first"), first);
  *first = 5;
  EXPECT_EQ(m.Get("first"), 5);
}

// Go lets a range delete entries, its own and others: each entry that
// stays is yielded once, a deleted one not after its deletion.
TEST(MapHandle, RangeWhileDeleting) {
  for (const int n : {5, 8, 9, 100, 2000}) {
    StrMap m = StrMap::Make();
    for (int i = 0; i < n; ++i) m.Set(std::to_string(i), i);
    std::map<std::string, int> yielded;
    for (auto& [k, v] : m) {
      ++yielded[k];
      // As n is above 1, next is never this entry, so v is still alive for the test below. With n
      // = 5, entry 0 deletes 1 and itself, 2 deletes 3, and 2 and 4 stay.
      const std::string next = std::to_string((v + 1) % n);
      if (v % 2 == 0) m.Delete(next);  // another entry, perhaps not yet yielded
      if (v % 3 == 0) m.Delete(k);  // this one
    }
    for (const auto& [k, count] : yielded) EXPECT_EQ(count, 1) << k;
    // Without this check a range that stopped early would pass.
    for (int i = 0; i < n; ++i) {
      const std::string k = std::to_string(i);
      if (m.Contains(k)) {
        EXPECT_EQ(yielded.count(k), 1u) << "entry that stayed was not yielded: " << k;
      }
    }
  }
}

TEST(MapHandle, RangeWhileAdding) {
  StrMap m = StrMap::Make();
  for (int i = 0; i < 20; ++i) m.Set("old" + std::to_string(i), i);
  std::map<std::string, int> yielded;
  int added = 0;
  for (const auto& [k, v] : m) {
    ++yielded[k];
    // New entries land behind the range's position and are yielded too, so without the cap the
    // loop would not end.
    if (added < 500) m.Set("new" + std::to_string(added++), 0);
  }
  for (int i = 0; i < 20; ++i) EXPECT_EQ(yielded["old" + std::to_string(i)], 1);
  for (const auto& [k, count] : yielded) EXPECT_EQ(count, 1) << k;
  EXPECT_EQ(m.Len(), 20u + added);
}

TEST(MapHandle, AnyKeysAreTypedValues) {
  rt::Map<rt::Any, rt::Int> m = rt::Map<rt::Any, rt::Int>::Make();
  for (int i = 0; i < 50; ++i) {
    m.Set(i, 1);
    m.Set(static_cast<std::int64_t>(i), 2);
    m.Set(std::to_string(i), 3);
  }
  // An int, a std::int64_t and a text of the same number are three keys, hence 50 * 3 entries.
  EXPECT_EQ(m.Len(), 150u);
  EXPECT_EQ(m.Get(std::int64_t{7}), 2);
  EXPECT_EQ(m.Get("7"), 3);
}

}  // namespace
