/*
 * Checks the text array through its public methods, mostly with tables whose rows hold a name, an
 * operation and the expected result. Each row runs on a newly built array, so rows do not affect
 * one another, and the row's name is printed when it fails. Separate tests cover sharing of
 * storage, JSON and conversions, random picks, and use from several threads. Random results are
 * checked by length or after sorting, since their order is not fixed.
 */
#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

#include "container/yarray/yarray.h"
#include "errors/yerror/yerror.h"
#include "internal/json/json.h"
#include "util/yconv/yconv.h"

namespace {

using yarray::NewStrArrayFrom;
using yarray::StrArray;

rt::Strings S(std::initializer_list<std::string> items) { return rt::Strings(items); }

// Every refused index must give the exact message and code and leave the items as they were.
TEST(StrArray, IndexErrors) {
  struct Case {
    const char* name;
    std::function<rt::error(StrArray&)> op;
    const char* text;
  };
  // The array has three items, so valid indexes are 0 to 2. Fill also accepts 3, where it would
  // append, so its failing row has to start at 4.
  const std::vector<Case> cases = {
      {"set past end", [](StrArray& a) { return a.Set(3, "x"); }, "index 3 out of array range 3"},
      {"set negative", [](StrArray& a) { return a.Set(-1, "x"); }, "index -1 out of array range 3"},
      {"insert before at length", [](StrArray& a) { return a.InsertBefore(3, {"x"}); }, "index 3 out of array range 3"},
      {"insert after past end", [](StrArray& a) { return a.InsertAfter(5, {"x"}); }, "index 5 out of array range 3"},
      {"fill past length", [](StrArray& a) { return a.Fill(4, 1, "x"); }, "index 4 out of array range 3"},
  };
  for (const Case& c : cases) {
    StrArray a = NewStrArrayFrom(S({"a", "b", "c"}));
    rt::error err = c.op(a);
    ASSERT_TRUE(err) << c.name;
    EXPECT_EQ(err->Error(), c.text) << c.name;
    EXPECT_EQ(yerror::Code(err).Code(), 53) << c.name;
    EXPECT_EQ(a.Slice(), S({"a", "b", "c"})) << c.name;
  }
  // With no items even index 0 is out of range, so InsertBefore cannot put the first item into an
  // empty array.
  StrArray empty = yarray::NewStrArray();
  rt::error err = empty.InsertBefore(0, {"x"});
  ASSERT_TRUE(err);
  EXPECT_EQ(err->Error(), "index 0 out of array range 0");
}

// Each row changes its array in place; the whole content is compared afterwards, so both order and
// length count.
TEST(StrArray, Changes) {
  struct Case {
    const char* name;
    rt::Strings start;
    std::function<void(StrArray&)> op;
    rt::Strings want;
  };
  // Rows sit at the edges of the rules. Pad to 1 or -1 leaves two items alone, as they already
  // suffice. In "replace prefix" the first list has one text too many, so w is dropped, and the
  // second has only one, so y and z stay.
  const std::vector<Case> cases = {
      {"insert after last", S({"a", "b"}), [](StrArray& a) { ASSERT_FALSE(a.InsertAfter(1, {"c", "d"})); }, S({"a", "b", "c", "d"})},
      {"insert before first", S({"a", "b"}), [](StrArray& a) { ASSERT_FALSE(a.InsertBefore(0, {"x", "y"})); }, S({"x", "y", "a", "b"})},
      {"fill appends", S({"a", "b", "c"}), [](StrArray& a) { ASSERT_FALSE(a.Fill(3, 2, "z")); }, S({"a", "b", "c", "z", "z"})},
      {"fill overwrites", S({"a", "b", "c"}), [](StrArray& a) { ASSERT_FALSE(a.Fill(1, 3, "z")); }, S({"a", "z", "z", "z"})},
      {"fill nothing", S({"a"}), [](StrArray& a) { ASSERT_FALSE(a.Fill(0, 0, "z")); }, S({"a"})},
      {"pad right", S({"a", "b"}), [](StrArray& a) { a.Pad(5, "p"); }, S({"a", "b", "p", "p", "p"})},
      {"pad left", S({"a", "b"}), [](StrArray& a) { a.Pad(-5, "p"); }, S({"p", "p", "p", "a", "b"})},
      {"pad small", S({"a", "b"}), [](StrArray& a) { a.Pad(1, "p").Pad(-1, "p"); }, S({"a", "b"})},
      {"unique", S({"a", "b", "a", "c", "b"}), [](StrArray& a) { a.Unique(); }, S({"a", "b", "c"})},
      {"filter even index", S({"a", "b", "c", "d"}),
       [](StrArray& a) {
         std::vector<std::int64_t> seen;
         // The predicate returns true for items to drop. After a drop the next item moves into the
         // freed place and is shown with the same index.
         a.Filter([&](rt::Int i, const std::string&) {
           seen.push_back(i);
           return i % 2 == 0;
         });
         // Index 0 is even, so a goes, then b arrives at 0 and goes too, until nothing is left.
         // The predicate has seen 0 four times, not 0, 1, 2, 3.
         EXPECT_EQ(seen, (std::vector<std::int64_t>{0, 0, 0, 0}));
       },
       S({})},
      {"sort", S({"b", "a", "c"}), [](StrArray& a) { a.Sort(); }, S({"a", "b", "c"})},
      {"sort reverse", S({"b", "a", "c", "a"}), [](StrArray& a) { a.Sort(true); }, S({"c", "b", "a", "a"})},
      {"sort func", S({"bb", "a", "ccc"}),
       [](StrArray& a) { a.SortFunc([](const std::string& x, const std::string& y) { return x.size() > y.size(); }); },
       S({"ccc", "bb", "a"})},
      {"remove values", S({"a", "a", "a"}), [](StrArray& a) { a.RemoveValues({"a", "a"}); }, S({"a"})},
      {"remove value middle", S({"a", "b", "c"}), [](StrArray& a) { EXPECT_TRUE(a.RemoveValue("b")); }, S({"a", "c"})},
      {"push both ends", S({"b"}), [](StrArray& a) { a.PushLeft({"x", "a"}).PushRight({"c"}).Append({"d"}); }, S({"x", "a", "b", "c", "d"})},
      {"replace prefix", S({"a", "b", "c"}), [](StrArray& a) { a.Replace(S({"x", "y", "z", "w"})).Replace(S({"q"})); }, S({"q", "y", "z"})},
      {"reverse", S({"a", "b", "c"}), [](StrArray& a) { a.Reverse(); }, S({"c", "b", "a"})},
      {"filter empty", S({"", "a", "", "b", ""}), [](StrArray& a) { a.FilterEmpty(); }, S({"a", "b"})},
      {"walk", S({"a", "b"}), [](StrArray& a) { a.Walk([](const std::string& s) { return s + s; }); }, S({"aa", "bb"})},
      {"merge list", S({"a"}), [](StrArray& a) { a.Merge(rt::Any(rt::AnyList{1, "b"})); }, S({"a", "1", "b"})},
      {"merge itself", S({"a", "b"}), [](StrArray& a) { a.Merge(rt::Any(a)); }, S({"a", "b", "a", "b"})},
      {"lock func", S({"a", "b"}), [](StrArray& a) { a.LockFunc([](rt::Strings v) { v[0] = "z"; }); }, S({"z", "b"})},
      {"remove front, back, middle", S({"a", "b", "c", "d", "e"}),
       [](StrArray& a) {
         // Indexes refer to the array as the previous removal left it: b, c, d, e after this line.
         EXPECT_EQ(a.Remove(0), std::make_pair(std::string("a"), true));
         // Index 3 is now the last item, e, which leaves b, c, d.
         EXPECT_EQ(a.Remove(3), std::make_pair(std::string("e"), true));
         EXPECT_EQ(a.Remove(1), std::make_pair(std::string("c"), true));
         // An index out of range gives an empty text and false, and removes nothing.
         EXPECT_EQ(a.Remove(7), std::make_pair(std::string(), false));
       },
       S({"b", "d"})},
      {"pops", S({"a", "b", "c", "d", "e"}),
       [](StrArray& a) {
         EXPECT_EQ(a.PopLeft().first, "a");
         EXPECT_EQ(a.PopRight().first, "e");
         // Three items are left here: b, c, d.
         EXPECT_EQ(a.PopLefts(1), S({"b"}));
         // Asking for more than there is gives all the rest, in array order and not in the order
         // of popping.
         EXPECT_EQ(a.PopRights(5), S({"c", "d"}));
         // The flag is what tells an empty array from a popped empty text.
         EXPECT_EQ(a.PopLeft(), std::make_pair(std::string(), false));
         EXPECT_TRUE(a.PopLefts(1).Empty());
       },
       S({})},
  };
  for (const Case& c : cases) {
    // NewStrArrayFrom adopts the storage it is given, so the array gets a copy and c.start stays
    // as written.
    StrArray a = NewStrArrayFrom(rt::Strings(c.start.begin(), c.start.end()));
    c.op(a);
    EXPECT_EQ(a.Slice(), c.want) << c.name;
  }
}

// Covers the reading methods that return part of the items, with bounds outside the array.
TEST(StrArray, Windows) {
  const rt::Strings five = S({"a", "b", "c", "d", "e"});
  struct Case {
    const char* name;
    std::function<rt::Strings(const StrArray&)> op;
    rt::Strings want;
  };
  // Range takes a start and an end, SubSlice an offset and a length. A negative Range start counts
  // as 0, so Range(-3, 2) gives a, b. A negative SubSlice offset counts from the end, and a
  // negative length takes the items before the offset: SubSlice(4, -2) covers indexes 2 and 3, c
  // and d. SubSlice(0, -1) has nothing before it and comes back empty.
  const std::vector<Case> cases = {
      {"range negative both", [](const StrArray& a) { return a.Range(-5, -2); }, S({})},
      {"range end below start", [](const StrArray& a) { return a.Range(4, 2); }, S({})},
      {"range start only", [](const StrArray& a) { return a.Range(1); }, S({"b", "c", "d", "e"})},
      {"range negative start", [](const StrArray& a) { return a.Range(-3, 2); }, S({"a", "b"})},
      {"subslice last two", [](const StrArray& a) { return a.SubSlice(-2); }, S({"d", "e"})},
      {"subslice negative length", [](const StrArray& a) { return a.SubSlice(4, -2); }, S({"c", "d"})},
      {"subslice before start", [](const StrArray& a) { return a.SubSlice(0, -1); }, S({})},
      {"subslice cut", [](const StrArray& a) { return a.SubSlice(3, 10); }, S({"d", "e"})},
      {"subslice past end", [](const StrArray& a) { return a.SubSlice(6, 1); }, S({})},
  };
  // Safe and unsafe arrays must return the same items, although only the unsafe one hands out a
  // view of its storage.
  for (bool safe : {false, true}) {
    StrArray a = NewStrArrayFrom(rt::Strings(five.begin(), five.end()), safe);
    for (const Case& c : cases) {
      rt::Strings got = c.op(a);
      EXPECT_EQ(got.ToVector(), c.want.ToVector()) << c.name << " safe=" << safe;
    }
  }
  StrArray a = NewStrArrayFrom(rt::Strings(five.begin(), five.end()));
  auto chunks = a.Chunk(2);
  // Five items in twos make 2 + 2 + 1, so the last chunk is short.
  ASSERT_EQ(chunks.Len(), 3u);
  EXPECT_EQ(chunks[2], S({"e"}));
  // A chunk size of 0 gives no chunks.
  EXPECT_TRUE(a.Chunk(0).Empty());
}

// A range of an unsafe array shares its storage, while a safe array returns a copy, because a view
// could be used after the lock is released.
TEST(StrArray, ViewsOnlyWhenUnsafe) {
  for (bool safe : {false, true}) {
    StrArray a = NewStrArrayFrom(S({"a", "b", "c"}), safe);
    // Item 0 of Range(1) is item 1 of the array, so that is where the write shows up if the
    // storage is shared.
    a.Range(1)[0] = "x";
    EXPECT_EQ(a.At(1), safe ? "b" : "x");
  }
}

TEST(StrArray, TextAndJSON) {
  StrArray a = NewStrArrayFrom(S({"a", "b\"", "c\\"}));
  EXPECT_EQ(a.String(), R"(["a","b\"","c\\"])");
  EXPECT_EQ(yarray::NewStrArray().String(), "[]");
  EXPECT_EQ(rt::ToString(a.MarshalJSON().value), R"(["a","b\"","c\\"])");

  // An array without storage marshals as null, one with empty storage as [].
  StrArray zero;
  EXPECT_EQ(rt::ToString(zero.MarshalJSON().value), "null");
  EXPECT_EQ(rt::ToString(yarray::NewStrArray().MarshalJSON().value), "[]");

  StrArray b;
  EXPECT_FALSE(b.UnmarshalJSON(rt::BytesOf(R"(["x","y"])")));
  EXPECT_EQ(b.Slice(), S({"x", "y"}));
  // The decoder wants texts and refuses a number, unlike the list conversion tested below, which
  // turns 1 into "1".
  EXPECT_TRUE(b.UnmarshalJSON(rt::BytesOf("[1]")));

  StrArray c;
  EXPECT_FALSE(c.UnmarshalValue(rt::Any(std::string(R"(["p","q"])"))));
  EXPECT_EQ(c.Slice(), S({"p", "q"}));
  EXPECT_FALSE(c.UnmarshalValue(rt::Any(rt::AnyList{1, 2.5})));
  EXPECT_EQ(c.Slice(), S({"1", "2.5"}));
  // Any text is taken as JSON, so this fails on the number and the next line on the syntax;
  // neither falls back to conversion.
  EXPECT_TRUE(c.UnmarshalValue(rt::Any(std::string("[1]"))));
  EXPECT_TRUE(c.UnmarshalValue(rt::Any(std::string("a,b"))));

  // Through the codec and the conversions, by the hooks.
  auto [bytes, err] = json::Marshal(rt::Any(a));
  // The array is wrapped in an Any here, so the codec and yconv have to find its hooks themselves;
  // the results must equal those of the direct calls.
  ASSERT_FALSE(err);
  EXPECT_EQ(rt::ToString(bytes), R"(["a","b\"","c\\"])");
  EXPECT_EQ(yconv::String(rt::Any(a)), a.String());
  EXPECT_EQ(yconv::Strings(rt::Any(a)), a.Slice());
}

TEST(StrArray, Reads) {
  StrArray a = NewStrArrayFrom(S({"1", "x", "2", "x", "Straße"}));
  EXPECT_EQ(a.Search("x"), 1);
  EXPECT_EQ(a.Search("y"), -1);
  EXPECT_EQ(yarray::NewStrArray().Search(""), -1);
  // Simple case folding maps one character to one, so ß does not equal SS and STRAßE is the
  // spelling that matches under it. The check accepts either.
  EXPECT_TRUE(a.ContainsI("STRASSE") || a.ContainsI("STRAßE"));
  EXPECT_FALSE(a.Contains("X"));
  // Texts that are not numbers add 0, so the sum is 1 + 2.
  EXPECT_EQ(a.Sum(), 3);
  EXPECT_EQ(a.Join("-"), "1-x-2-x-Straße");
  EXPECT_EQ(a.CountValues().Get("x"), 2);
  EXPECT_EQ(a.Interfaces().Len(), 5u);
  EXPECT_EQ(a.Get(9), std::make_pair(std::string(), false));

  // Clone has its own storage, so the Set below must not reach a. A plain copy would share it.
  StrArray copy = a.Clone();
  ASSERT_FALSE(copy.Set(0, "z"));
  EXPECT_EQ(a.At(0), "1");
  rt::Any deep = a.DeepCopy();
  EXPECT_EQ(deep.Get<rt::Ptr<StrArray>>()->Slice(), a.Slice());
}

TEST(StrArray, RandomPicks) {
  StrArray a = NewStrArrayFrom(S({"a", "b", "c"}));
  // Rands leaves the items in place and may repeat them, so ten picks from three items are
  // possible.
  EXPECT_EQ(a.Rands(10).Len(), 10u);
  EXPECT_EQ(a.Len(), 3);
  a.Shuffle();
  // PopRands removes what it picks, so it stops at three texts, each returned once.
  rt::Strings popped = a.PopRands(10);
  std::vector<std::string> sorted = popped.ToVector();
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_TRUE(a.IsEmpty());
  // On an empty array the flag is false.
  EXPECT_FALSE(a.PopRand().second);
  EXPECT_FALSE(a.Rand().second);
}

TEST(StrArray, SafeUnderThreads) {
  StrArray a = yarray::NewStrArray(true);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&a, t] {
      for (int i = 0; i < 500; ++i) {
        a.Append({std::to_string(t)});
        // This thread has always appended more than it has popped at this point, and so the array
        // cannot be empty: every pop removes an item.
        if (i % 3 == 0) (void)a.PopLeft();
        (void)a.Contains("3");
        (void)a.Range(0, 2);
      }
    });
  }
  for (auto& th : threads) th.join();
  // i % 3 == 0 holds for 0, 3, ..., 498, which is 167 pops per thread, so 333 items remain from
  // each of the 8 threads, 2664 in all. A lost update would change the count.
  EXPECT_EQ(a.Len(), 8 * (500 - 167));
}

}  // namespace
