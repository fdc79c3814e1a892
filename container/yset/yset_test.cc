/*
 * Tests both set types through their public operations: algebra, conditional adding, removal, text
 * and JSON forms, method lookup and concurrent use. Storage order is not promised, so results with
 * several items are sorted, counted or probed with Contains before they are compared. Many cases
 * use a default-constructed set, which has neither lock nor storage, to check that missing storage
 * reads as empty.
 */
#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "container/yset/yset.h"
#include "internal/json/json.h"
#include "internal/rt/method.h"
#include "util/yconv/yconv.h"

namespace {

using rt::Any;
using rt::AnyList;
using yset::Set;
using yset::StrSet;

rt::Ptr<Set> Of(const AnyList& items) { return yset::NewFrom(items); }

// The items in a fixed order, for comparing.
std::string Sorted(const Set& s) {
  // Turning items into texts hides their types: the number 1 and the text "1" both show as "1" in
  // the expected values.
  rt::Strings texts = yconv::Strings(s.Slice());
  std::sort(texts.begin(), texts.end());
  return yconv::String(texts);
}

std::string Text(const rt::Bytes& b) { return std::string(b.begin(), b.end()); }

TEST(Set, Algebra) {
  rt::Ptr<Set> s = Of({1, 2, 3}), one = Of({1}), two = Of({2}), both = Of({1, 2});
  struct Case {
    const char* name;
    rt::Ptr<Set> got;
    const char* want;
  };
  // The results are computed while the table is built, so the Merge at the end of the test, which
  // changes one, does not affect them.
  const Case cases[] = {
      {"Union of none", s->Union(), "[]"},
      {"Union", one->Union(*Of({2}), *Of({3})), R"(["1","2","3"])"},
      {"Diff of two", s->Diff(*one, *two), R"(["1","2","3"])"},
      {"Diff of one", s->Diff(*both), R"(["3"])"},
      {"Diff of itself", s->Diff(*s), "[]"},
      {"Intersect of two", s->Intersect(*one, *two), R"(["1","2"])"},
      {"Intersect with itself", s->Intersect(*one, *s), R"(["1","2","3"])"},
      {"Intersect of none", s->Intersect(), "[]"},
      {"Complement", one->Complement(*both), R"(["2"])"},
      {"Complement within itself", one->Complement(*one), "[]"},
  };
  for (const Case& c : cases) EXPECT_EQ(Sorted(*c.got), c.want) << c.name;

  // Neither set has storage, and two missing storages compare as equal empty sets.
  EXPECT_TRUE(Set().Equal(Set()));
  EXPECT_TRUE(Set().IsSubsetOf(*one));
  EXPECT_TRUE(one->IsSubsetOf(*both));
  EXPECT_FALSE(both->IsSubsetOf(*one));
  EXPECT_TRUE(both->Equal(*Of({2, 1})));
  EXPECT_FALSE(both->Equal(*one));
  EXPECT_TRUE(s->Equal(*s));

  // Merging one into itself along the way is skipped, and the reference given back is the set
  // itself, not a copy.
  EXPECT_EQ(&one->Merge(*two, *one, *Of({5})), one.get());
  EXPECT_EQ(Sorted(*one), R"(["1","2","5"])");
}

TEST(Set, ItemsAreTypedAndNilIsAnItem) {
  Set s;
  s.Add(1, std::string("1"), std::int64_t{1});
  EXPECT_EQ(s.Size(), 3);
  // False although nil is absent: the refusal comes before the membership test. Add below does
  // take it.
  EXPECT_FALSE(s.AddIfNotExist(nullptr));
  EXPECT_FALSE(s.Contains(nullptr));
  s.Add(nullptr);
  EXPECT_TRUE(s.Contains(nullptr));
  EXPECT_FALSE(s.AddIfNotExist(1));
  EXPECT_TRUE(s.AddIfNotExist(2));
  s.Remove(2);
  s.Remove(7);
  // The three typed items and nil. 2 was added and removed again, and removing the absent 7 does
  // nothing.
  EXPECT_EQ(s.Size(), 4);

  int calls = 0;
  // The comma operator counts the call and then gives the answer, here a refusal.
  EXPECT_FALSE(s.AddIfNotExistFunc(3, [&] { return ++calls, false; }));
  EXPECT_FALSE(s.Contains(3));
  // 1 is already present, so f is not called and calls stays at 1.
  EXPECT_FALSE(s.AddIfNotExistFuncLock(1, [&] { return ++calls, true; }));
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(s.AddIfNotExistFuncLock(3, [&] { return ++calls, true; }));
  EXPECT_TRUE(s.AddIfNotExistFunc(4, [&] { return ++calls, true; }));
  EXPECT_EQ(calls, 3);
  // The four items from before plus 3 and 4.
  EXPECT_EQ(s.Size(), 6);
}

TEST(StrSet, AddIfNotExistTakesTheEmptyText) {
  StrSet s;
  EXPECT_TRUE(s.AddIfNotExist(""));
  EXPECT_FALSE(s.AddIfNotExist(""));
  s.Add("abc");
  EXPECT_TRUE(s.ContainsI("ABC"));
  EXPECT_FALSE(s.Contains("ABC"));
  // Without storage there is no item to compare, so not even the empty text matches.
  EXPECT_FALSE(StrSet().ContainsI(""));
  // An empty set pops the zero item: an empty text here, nil for Set.
  EXPECT_EQ(StrSet().Pop(), "");
  EXPECT_TRUE(Set().Pop().IsNil());
}

TEST(Set, Pops) {
  struct Case {
    rt::Int size;
    std::size_t got;
    rt::Int left;
  };
  // Each case is the size asked for, the number taken and the number left of 3. -1 and 10 take
  // all, 0 and -2 take none.
  const Case cases[] = {{-1, 3, 0}, {10, 3, 0}, {0, 0, 3}, {-2, 0, 3}, {2, 2, 1}};
  for (const Case& c : cases) {
    rt::Ptr<Set> s = Of({1, 2, 3});
    const AnyList got = s->Pops(c.size);
    EXPECT_EQ(got.Len(), c.got) << c.size;
    EXPECT_EQ(s->Size(), c.left) << c.size;
    for (const Any& item : got) EXPECT_FALSE(s->Contains(item)) << c.size;
  }
  rt::Ptr<Set> s = Of({1});
  EXPECT_EQ(s->Pop(), Any(1));
  EXPECT_TRUE(s->Pop().IsNil());
}

TEST(Set, TextForms) {
  rt::Ptr<Set> s = yset::New();
  s->Add(12);
  EXPECT_EQ(s->String(), "[12]");
  s->Clear();
  s->Add(std::string("12"));
  // Same text as for the number 12, since Set writes numeric texts bare. StrSet below quotes them.
  EXPECT_EQ(s->String(), "[12]");
  s->Clear();
  s->Add(std::string(R"(a"b\)"));
  EXPECT_EQ(s->String(), R"(["a\"b\\"])");
  // Join uses the plain text form, so nothing is quoted or escaped.
  EXPECT_EQ(s->Join(","), R"(a"b\)");
  EXPECT_EQ(Set().String(), "[]");
  // Either order is possible, so only the length is checked: two digits and one separator.
  EXPECT_EQ(Of({1, 2})->Join("-").size(), 3u);

  rt::Ptr<StrSet> t = yset::NewStrSetFrom({"12"});
  EXPECT_EQ(t->String(), R"(["12"])");
  EXPECT_EQ(t->Join(","), "12");
  // "a" counts 0, and the number 3 and the text "4" make 7.
  EXPECT_EQ(Of({"a", 3, "4"})->Sum(), 7);
  EXPECT_EQ(yset::NewStrSetFrom({"3", "x", "4"})->Sum(), 7);
  EXPECT_EQ(yconv::String(Any(t)), t->String());
}

// Code that holds a set only as an Any reads it through the method table.
TEST(Set, MethodsAreInTheMethodTable) {
  rt::Ptr<yset::Set> s = yset::New();
  s->Add(1, "a");
  const rt::Any held(s);
  const rt::Method* contains = held.type()->MethodByName("Contains");
  ASSERT_NE(contains, nullptr);
  // The table spells the signature in Go's notation, with rt::Any as interface {}.
  EXPECT_EQ(contains->type->name, "func(interface {}) bool");
  EXPECT_EQ(contains->Call(held.data(), {rt::Any("a")})[0], rt::Any(true));
  EXPECT_EQ(contains->Call(held.data(), {rt::Any(2)})[0], rt::Any(false));
  // The typed lookup gives a callable that takes the object's address and returns a plain rt::Int,
  // with no Any list in between.
  auto size = rt::FindMethod<rt::Int()>(rt::TypeOf<yset::StrSet>(), "Size");
  ASSERT_TRUE(size);
  const yset::StrSet texts = *yset::NewStrSetFrom(rt::Strings{"x", "y"});
  EXPECT_EQ(size(&texts), 2);
}

TEST(Set, Walks) {
  rt::Ptr<Set> s = Of({1, 2, 3});
  // Three items map to the same text, and equal results become one item.
  EXPECT_EQ(s->Walk([](const Any&) { return Any("same"); }).Size(), 1);
  EXPECT_TRUE(s->Contains("same"));
  Set none;
  EXPECT_EQ(none.Walk([](const Any& a) { return a; }).Size(), 0);
  int calls = 0;
  // The first false ends the walk, so f runs once for three items.
  Of({1, 2, 3})->Iterator([&](const Any&) { return ++calls, false; });
  EXPECT_EQ(calls, 1);
  bool nil_storage = false;
  // The callback gets the storage as it is, so a set made without a constructor shows a nil map.
  Set().RLockFunc([&](const Set::Data& d) { nil_storage = d.IsNil(); });
  EXPECT_TRUE(nil_storage);
  // Walk above has already given none a map. Through the reference the callback changes the set's
  // own storage.
  none.LockFunc([](Set::Data& d) { d.Ref(Any(9)); });
  EXPECT_TRUE(none.Contains(9));
}

TEST(Set, Json) {
  auto [empty, err] = Set().MarshalJSON();
  ASSERT_EQ(err, nullptr);
  EXPECT_EQ(Text(empty), "[]");
  auto [one, err2] = Of({1})->MarshalJSON();
  ASSERT_EQ(err2, nullptr);
  EXPECT_EQ(Text(one), "[1]");

  Set s;
  ASSERT_EQ(s.UnmarshalJSON(rt::BytesOf("[1]")), nullptr);
  // JSON numbers are decoded as json::Number, and items compare by type as well as value, so
  // neither the int 1 nor the text "1" is found.
  EXPECT_FALSE(s.Contains(1));
  EXPECT_FALSE(s.Contains("1"));
  EXPECT_TRUE(s.Contains(json::Number("1")));
  EXPECT_EQ(s.Sum(), 1);
  rt::error bad = s.UnmarshalJSON(rt::BytesOf("{}"));
  ASSERT_NE(bad, nullptr);
  // rfind from position 0 gives 0 only when the message starts with this text.
  EXPECT_EQ(bad->Error().rfind("json.UnmarshalUseNumber failed", 0), 0u) << bad->Error();
  EXPECT_EQ(s.Size(), 1);
  // null decodes to an empty list without an error, so the item already there stays.
  ASSERT_EQ(s.UnmarshalJSON(rt::BytesOf("null")), nullptr);
  EXPECT_EQ(s.Size(), 1);
}

TEST(StrSet, Json) {
  struct Case {
    const char* name;
    bool by_value;
    const char* text;
    bool fails;
    const char* want;
  };
  // The second and third cases decode the same text: UnmarshalJSON drops everything on failure,
  // while UnmarshalValue keeps what was decoded.
  const Case cases[] = {
      {"texts", false, R"(["a","b"])", false, R"(["a","b","c"])"},
      {"a number", false, R"(["a",1,"b"])", true, R"(["c"])"},
      {"a number by value", true, R"(["a",1,"b"])", true, R"(["","a","b","c"])"},
      {"null element", false, R"(["a",null])", false, R"(["","a","c"])"},
      {"not JSON by value", true, "a", true, R"(["c"])"},
  };
  for (const Case& c : cases) {
    StrSet s;
    // Present beforehand, to show that decoding adds to the set and does not replace its items.
    s.Add("c");
    rt::error err = c.by_value ? s.UnmarshalValue(std::string(c.text)) : s.UnmarshalJSON(rt::BytesOf(c.text));
    EXPECT_EQ(err != nullptr, c.fails) << c.name;
    rt::Strings items = s.Slice();
    std::sort(items.begin(), items.end());
    EXPECT_EQ(yconv::String(items), c.want) << c.name;
  }
  StrSet s;
  // A list is no JSON text, so its elements are converted to texts and the number 1 becomes "1".
  ASSERT_EQ(s.UnmarshalValue(AnyList{1, "x"}), nullptr);
  EXPECT_TRUE(s.Contains("1") && s.Contains("x"));
}

TEST(Set, UnmarshalValueAndDeepCopy) {
  Set s;
  ASSERT_EQ(s.UnmarshalValue(AnyList{7, 8}), nullptr);
  ASSERT_EQ(s.UnmarshalValue(std::string("[true]")), nullptr);
  // Not valid JSON, so it fails and adds nothing to the three items already there.
  EXPECT_NE(s.UnmarshalValue(std::string("a")), nullptr);
  EXPECT_EQ(Sorted(s), R"(["7","8","true"])");

  auto shared = rt::New<std::string>("shared");
  rt::Ptr<Set> src = yset::NewFrom(AnyList{shared}, true);
  Any copied = src->DeepCopy();
  const rt::Ptr<Set>* copy = copied.As<rt::Ptr<Set>>();
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy->get(), src.get());
  // The copy finds the very same pointer, so the string it points to was not cloned.
  EXPECT_TRUE((*copy)->Contains(shared));
}

// Safe sets under several tasks, combined in both orders at once; run
// clean under ThreadSanitizer.
TEST(Set, SafeUnderConcurrentUse) {
  constexpr int kThreads = 8, kRounds = 1000;
  rt::Ptr<Set> a = yset::New(true), b = yset::New(true);
  rt::Ptr<StrSet> names = yset::NewStrSet(true);
  std::atomic<int> added{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kRounds; ++i) {
        // Eight threads try each name, but only one is told that it added it, so the count must
        // end at kRounds and not at eight times that.
        if (names->AddIfNotExist(std::to_string(i))) ++added;
        a->Add(rt::Int(i));
        (void)b->Pop();
        b->Add(rt::Int(i));
        // Every hundredth round, odd threads combine a with b and even threads b with a. Holding
        // both locks at once could make them wait for each other for ever.
        if (i % 100 == 0) {
          (void)(t % 2 ? a->Merge(*b) : b->Merge(*a));
          (void)(t % 2 ? a->Union(*b) : b->Diff(*a));
          (void)(t % 2 ? a->Equal(*b) : b->IsSubsetOf(*a));
        }
        (void)a->String();
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(added.load(), kRounds);
  EXPECT_EQ(names->Size(), kRounds);
}

}  // namespace
