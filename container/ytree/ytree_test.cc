/*
 * Tests the B-tree through its public calls: its shape after inserts and removals, the rules for
 * absent keys, walks from a key, JSON and map forms, and use from several threads. Small trees are
 * compared with expected key lists or with the indented text form. The random test replays its
 * steps on a std::map and passes the text form to a shape checker, which needs a tree that is not
 * empty.
 */
#include <gtest/gtest.h>

#include "internal/testutil/testutil.h"

#include <algorithm>
#include <map>
#include <random>
#include <thread>
#include <vector>

#include "container/ytree/ytree.h"
#include "internal/rt/method.h"
#include "internal/rt/panic.h"
#include "util/yconv/yconv.h"

namespace {

using ytree::BTree;

// Compares instead of subtracting, because x - y can overflow for keys far apart.
int CompareInts(const rt::Any& a, const rt::Any& b) {
  const std::int64_t x = yconv::Int64(a), y = yconv::Int64(b);
  return x < y ? -1 : (x > y ? 1 : 0);
}

// Keys are ordered by their text, so the integer 1 equals the string "1", and 10 sorts before 9.
int CompareTexts(const rt::Any& a, const rt::Any& b) {
  const int c = yconv::String(a).compare(yconv::String(b));
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

rt::Ptr<BTree> Ints(int m, std::initializer_list<int> keys, bool safe = false) {
  rt::Ptr<BTree> t = ytree::NewBTree(m, CompareInts, safe);
  // Each value is ten times its key, so a result shows whether a key or a value came back. The
  // keys go in as listed, and the shape depends on that order.
  for (int k : keys) t->Set(k, k * 10);
  return t;
}

std::vector<std::int64_t> KeysOf(const BTree& t) {
  std::vector<std::int64_t> out;
  for (const rt::Any& k : t.Keys()) out.push_back(yconv::Int64(k));
  return out;
}

using testutil::PanicText;

TEST(BTree, Order) {
  EXPECT_EQ(PanicText([] { (void)ytree::NewBTree(2, CompareInts); }), "Invalid order, should be at least 3");
  EXPECT_EQ(PanicText([] { (void)ytree::NewBTree(3, CompareInts); }), "");
  rt::Ptr<BTree> none = ytree::NewBTree(3, nullptr);
  none->Set(1, 1);  // an empty tree compares nothing
  EXPECT_EQ(PanicText([&] { none->Set(2, 2); }), "comparator is missing for tree");
}

TEST(BTree, ShapesOfOrderThree) {
  // A node of order 3 holds at most two keys. Adding 3 splits {1, 2, 3} and lifts 2; adding 5
  // splits {3, 4, 5} and lifts 4, so the root is {2, 4} over three leaves.
  rt::Ptr<BTree> t = Ints(3, {1, 2, 3, 4, 5});
  EXPECT_EQ(t->Height(), 2);
  EXPECT_EQ(t->String(), "    1\n2\n    3\n4\n    5\n");
  EXPECT_EQ(yconv::Int64(t->Remove(2)), 20);
  // Without 2 the root has one key left and so two children, which puts 1 and 3 into one leaf.
  EXPECT_EQ(t->String(), "    1\n    3\n4\n    5\n");
  EXPECT_EQ(KeysOf(*t), (std::vector<std::int64_t>{1, 3, 4, 5}));
  for (int k : {4, 1, 5, 3}) (void)t->Remove(k);
  EXPECT_EQ(t->Size(), 0);
  EXPECT_EQ(t->Height(), 0);
  EXPECT_FALSE(t->Left());
  EXPECT_FALSE(t->Right());
  EXPECT_EQ(t->String(), "");
  EXPECT_EQ(rt::ToString(t->MarshalJSON().value), "null");
}

TEST(BTree, SplitOfOrderHundred) {
  rt::Ptr<BTree> t = ytree::NewBTree(100, CompareInts);
  for (int k = 1; k <= 100; ++k) t->Set(k, k);
  EXPECT_EQ(t->Height(), 2);
  // The root holds 50 between leaves of 49 and 50 entries.
  std::string text = t->String();
  EXPECT_NE(text.find("\n50\n"), std::string::npos);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 100);
}

TEST(BTree, SetAndGetOrSet) {
  rt::Ptr<BTree> t = ytree::NewBTree(3, CompareTexts);
  t->Set(rt::Any(std::string("1")), 1);
  t->Set(rt::Any(rt::Int(1)), 2);  // equal under the comparator: key and value replaced
  EXPECT_EQ(t->Size(), 1);
  EXPECT_TRUE(t->Left()->Key.Is<rt::Int>());
  // A nil passed to Set is stored, so the key counts as present, while GetOrSet and SetIfNotExist
  // store nothing for nil.
  t->Set("nil", rt::Any());
  EXPECT_TRUE(t->Contains("nil"));

  EXPECT_TRUE(t->GetOrSet("m", rt::Any()).IsNil());
  EXPECT_FALSE(t->Contains("m"));
  // True reports that the key was absent, even though the nil value leaves it absent.
  EXPECT_TRUE(t->SetIfNotExist("m", rt::Any()));
  EXPECT_FALSE(t->Contains("m"));
  bool called = false;
  // The key is present although its value is nil, so the function must not run; a call would show
  // in called.
  EXPECT_EQ(t->GetOrSetFuncLock("nil", [&] { return called = true, rt::Any(1); }).IsNil(), true);
  EXPECT_FALSE(called);
  EXPECT_EQ(yconv::Int64(t->GetOrSetFunc("f", [] { return rt::Any(7); })), 7);
  EXPECT_EQ(yconv::Int64(t->GetOrSet("g", rt::Any(ytree::Factory([] { return rt::Any(8); })))), 8);
  EXPECT_FALSE(t->SetIfNotExistFunc("f", [] { return rt::Any(9); }));
  EXPECT_TRUE(t->SetIfNotExistFuncLock("h", [] { return rt::Any(9); }));
  EXPECT_EQ(yconv::Int64(t->Get("h")), 9);
}

TEST(BTree, WalksFromAKey) {
  rt::Ptr<BTree> t = Ints(3, {1, 2, 3, 4, 5});
  // This tree has three levels: 40 over 20 and 60 over the leaves 10, 30, 50 and 70. The search
  // for 41 ends before 50, so the descending walk has to climb back to 40.
  rt::Ptr<BTree> sparse = Ints(3, {10, 20, 30, 40, 50, 60, 70});
  struct Case {
    const char* name;
    const rt::Ptr<BTree>* tree;
    int key;
    // With match set, an absent key gives no walk; without it the walk starts at the nearest key
    // in its direction: from 25 upwards at 30, from 35 downwards at 30.
    bool match, ascending;
    std::vector<std::int64_t> want;
  };
  const std::vector<Case> cases = {
      {"asc from stored", &t, 3, true, true, {3, 4, 5}},
      {"desc from stored", &t, 3, true, false, {3, 2, 1}},
      {"asc absent match", &t, 9, true, true, {}},
      {"desc absent match", &t, 0, true, false, {}},
      {"asc absent nearest", &sparse, 25, false, true, {30, 40, 50, 60, 70}},
      {"asc absent past leaf", &sparse, 45, false, true, {50, 60, 70}},
      {"desc absent nearest", &sparse, 35, false, false, {30, 20, 10}},
      {"desc absent before leaf", &sparse, 41, false, false, {40, 30, 20, 10}},
      {"asc past every key", &sparse, 99, false, true, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::int64_t> got;
    auto collect = [&](const rt::Any& k, const rt::Any&) { return got.push_back(yconv::Int64(k)), true; };
    if (c.ascending) {
      (*c.tree)->IteratorAscFrom(c.key, c.match, collect);
    } else {
      (*c.tree)->IteratorDescFrom(c.key, c.match, collect);
    }
    EXPECT_EQ(got, c.want) << c.name;
  }
  std::vector<std::int64_t> got;
  t->IteratorDesc([&](const rt::Any& k, const rt::Any&) { return got.push_back(yconv::Int64(k)), false; });
  EXPECT_EQ(got, (std::vector<std::int64_t>{5}));
}

TEST(BTree, JSONAndMaps) {
  rt::Ptr<BTree> t = ytree::NewBTree(3, CompareTexts);
  t->Set("a", 1);
  t->Set("b", "x");
  EXPECT_EQ(rt::ToString(t->MarshalJSON().value), R"({"a":1,"b":"x"})");
  t->Set(R"(C:\dir\"q".txt)", true);
  auto [bytes, err] = t->MarshalJSON();
  ASSERT_FALSE(err);
  EXPECT_EQ(rt::ToString(bytes), R"({"C:\\dir\\\"q\".txt":true,"a":1,"b":"x"})");
  t->Set("f", rt::Any(ytree::Factory([] { return rt::Any(); })));
  auto [none, ferr] = t->MarshalJSON();
  ASSERT_TRUE(ferr);
  EXPECT_NE(ferr->Error().find("json.Marshal failed"), std::string::npos);

  // Ranks keys by type alone, so the integer 1 and the string "1" are two keys with the same text.
  // MapStrAny has room for one of them and the later in key order wins; Map keeps both.
  rt::Ptr<BTree> mixed = ytree::NewBTree(3, [](const rt::Any& a, const rt::Any& b) {
    auto rank = [](const rt::Any& v) { return v.Is<std::string>() ? 1 : 0; };
    return rank(a) - rank(b);
  });
  mixed->Set(rt::Any(rt::Int(1)), "int");
  mixed->Set(rt::Any(std::string("1")), "text");
  EXPECT_EQ(yconv::String(mixed->MapStrAny().Get("1")), "text");
  EXPECT_EQ(mixed->Map().Len(), 2u);
  rt::Ptr<BTree> copy = mixed->Clone();
  EXPECT_EQ(copy->Size(), 2);
}

// Checks the shape of a tree of order m from its text form, which lists
// each key indented by its node's level in key order: entries at level L
// belong to one node while no line above level L comes between them, and
// the lines between two entries of a node (and before the first and after
// the last) are one child. Every node must be full enough, and every node
// above the deepest level must have all its children, so every leaf lies at
// one depth.
void CheckShape(const std::string& text, int m, std::int64_t height) {
  std::vector<int> levels;
  // Each line has to end with a newline: the last find then gives the final position and at
  // becomes text.size(), which ends the loop.
  for (std::size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) {
    levels.push_back(static_cast<int>(text.find_first_not_of(' ', at) - at) / 4);
  }
  const int deepest = *std::max_element(levels.begin(), levels.end());
  ASSERT_EQ(height, deepest + 1);
  // Half of m rounded up, less one: 1 for orders 3 and 4, 2 for order 5, 49 for order 100. The
  // root may hold fewer.
  const int min_entries = (m + 1) / 2 - 1;
  for (int level = 0; level <= deepest; ++level) {
    int entries = 0;
    bool gap_has_child = false, every_gap_has_child = true;
    auto close = [&] {
      if (entries == 0) return;
      every_gap_has_child = every_gap_has_child && gap_has_child;
      ASSERT_LE(entries, m - 1) << "level " << level;
      ASSERT_GE(entries, level == 0 ? 1 : min_entries) << "level " << level;
      // True above the deepest level, false on it, where no deeper line can fill a gap. A leaf
      // higher up would leave a gap empty and fail here.
      ASSERT_EQ(every_gap_has_child, level < deepest) << "level " << level;
      entries = 0;
    };
    // Runs one step past the last line, so that the end of the text closes the node still open.
    // For lines at levels 1, 0, 1, 0, 1 the pass for level 0 counts two entries with three filled
    // gaps.
    for (std::size_t i = 0; i <= levels.size(); ++i) {
      if (i == levels.size() || levels[i] < level) {
        close();
        gap_has_child = false;
        every_gap_has_child = true;
      } else if (levels[i] == level) {
        every_gap_has_child = every_gap_has_child && gap_has_child;
        gap_has_child = false;
        ++entries;
      } else {
        gap_has_child = true;
      }
    }
  }
}

TEST(BTree, RandomAgainstStdMap) {
  for (int m : {3, 4, 5, 100}) {
    // Seeded with the order, so a failing run repeats exactly.
    std::mt19937 rng(m);
    rt::Ptr<BTree> t = ytree::NewBTree(m, CompareInts);
    std::map<std::int64_t, std::int64_t> want;
    for (int step = 0; step < 4000; ++step) {
      const std::int64_t k = rng() % 500;
      if (rng() % 3 == 0) {
        rt::Any got = t->Remove(k);
        auto it = want.find(k);
        // Stored values are never nil, so a nil result means that the key was absent.
        ASSERT_EQ(got.IsNil(), it == want.end());
        if (it != want.end()) want.erase(it);
      } else {
        t->Set(k, step);
        want[k] = step;
      }
      if (step % 97 == 0 && !t->IsEmpty()) CheckShape(t->String(), m, t->Height());
    }
    std::vector<std::int64_t> keys;
    for (auto& [k, v] : want) keys.push_back(k);
    EXPECT_EQ(KeysOf(*t), keys) << m;
    EXPECT_EQ(t->Size(), static_cast<std::int64_t>(want.size()));
    for (auto& [k, v] : want) ASSERT_EQ(yconv::Int64(t->Get(k)), v);
  }
}

// Code that holds a tree only as an Any walks it in key order, and reads it
// as a Var, through the method table.
TEST(BTree, WalkedThroughTheMethodTable) {
  const rt::Any held(Ints(3, {4, 1, 3, 2, 5}));
  const rt::Type* t = held.type();
  auto walk = rt::FindMethod<void(ytree::WalkFunc)>(t, "Iterator");
  ASSERT_TRUE(walk);
  std::vector<std::int64_t> keys;
  walk(held.data(), [&](const rt::Any& k, const rt::Any&) { return keys.push_back(yconv::Int64(k)), true; });
  EXPECT_EQ(keys, (std::vector<std::int64_t>{1, 2, 3, 4, 5}));

  keys.clear();
  // Named as a WalkFunc, so that the Any made from it holds that type and not the lambda's own.
  ytree::WalkFunc collect = [&](const rt::Any& k, const rt::Any&) { return keys.push_back(yconv::Int64(k)), true; };
  t->MethodByName("IteratorDescFrom")->Call(held.data(), {rt::Any(rt::Int(3)), rt::Any(true), rt::Any(collect)});
  EXPECT_EQ(keys, (std::vector<std::int64_t>{3, 2, 1}));

  const rt::Method* get_var = t->MethodByName("GetVar");
  ASSERT_NE(get_var, nullptr);
  rt::Slice<rt::Any> out = get_var->Call(held.data(), {rt::Any(rt::Int(4))});
  EXPECT_EQ(out[0].Get<yvar::Var>().Int(), 40);
  const rt::Method* left = t->MethodByName("Left");
  ASSERT_NE(left, nullptr);
  EXPECT_EQ(left->type->name, "func() *ytree.BTreeEntry");
}

TEST(BTree, GetVarForms) {
  rt::Ptr<BTree> t = Ints(3, {1});
  EXPECT_EQ(t->GetVar(1).Int(), 10);
  EXPECT_TRUE(t->GetVar(2).IsNil());
  EXPECT_EQ(t->GetVarOrSet(2, 20).Int(), 20);
  EXPECT_EQ(t->GetVarOrSetFunc(2, [] { return rt::Any(99); }).Int(), 20);
  EXPECT_EQ(t->GetVarOrSetFuncLock(3, [] { return rt::Any("30"); }).Int(), 30);
  EXPECT_EQ(t->Size(), 3);
}

// The zero record reads as empty; copies of a tree share it.
TEST(BTree, ZeroRecordAndCopies) {
  BTree zero;
  EXPECT_EQ(zero.Size(), 0);
  EXPECT_TRUE(zero.Get(1).IsNil());
  EXPECT_EQ(zero.String(), "");
  rt::Ptr<BTree> t = Ints(3, {1, 2});
  BTree copy = *t;
  copy.Set(3, 30);
  EXPECT_EQ(t->Size(), 3);
}

TEST(BTree, SafeUnderThreads) {
  rt::Ptr<BTree> t = ytree::NewBTree(4, CompareInts, true);
  std::vector<std::thread> threads;
  for (int th = 0; th < 8; ++th) {
    threads.emplace_back([t, th] {
      for (int i = 0; i < 300; ++i) {
        t->Set(th * 1000 + i, i);
        (void)t->GetOrSet(-1 - i, th);
        (void)t->Contains(i);
        if (i % 2) (void)t->Remove(th * 1000 + i - 1);
      }
    });
  }
  for (auto& th : threads) th.join();
  // An odd i removes the even key before it, which leaves 150 keys for each of 8 threads; the
  // shared keys -1 to -300 count once: 1500 in total.
  EXPECT_EQ(t->Size(), 8 * 150 + 300);
}

}  // namespace
