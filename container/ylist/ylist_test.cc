/*
 * Exercises the list and its elements through their public calls, from lists without storage to
 * safe lists shared by threads. Most tests run a table of cases: each starts from a fresh list,
 * runs one operation and compares text with a literal, so a change to what String writes also
 * breaks tests that are not about text. The element tests keep handles past removal, clearing and
 * the end of the list, and expect the values to stay readable while the neighbours are gone.
 */
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "container/ylist/ylist.h"
#include "internal/deepcopy/deepcopy.h"
#include "internal/json/json.h"
#include "internal/rt/method.h"
#include "util/yconv/yconv.h"

namespace {

using rt::Any;
using rt::AnyList;
using ylist::Element;
using ylist::List;

rt::Ptr<List> Of(const AnyList& values) { return ylist::NewFrom(values); }

std::string Text(const List& l) { return l.String(); }
// Popped values go back through a list, so what was taken and what is left are compared in the
// same notation.
std::string Text(const AnyList& values) { return Of(values)->String(); }

struct Holder {
  YX_RECORD(Holder, "example.com/app/model");
  YX_FIELD(Items, R"(json:"items")", List);
};

TEST(List, WithoutConstructorReadsEmptyAndWritersCreateTheStorage) {
  List l;
  EXPECT_EQ(l.Len(), 0);
  EXPECT_TRUE(l.FrontAll().IsNil());
  EXPECT_EQ(l.Join(","), "");
  EXPECT_EQ(l.String(), "[]");
  EXPECT_TRUE(l.DeepCopy().IsNil());
  EXPECT_FALSE(l.Front());
  EXPECT_TRUE(l.PopFront().IsNil());
  // The reads above must come first: this push gives the list its storage, and after it they would
  // no longer test a list without one.
  EXPECT_EQ(l.PushBack(1).Value(), Any(1));
  EXPECT_EQ(l.Size(), 1);
}

// Code that holds a list only as an Any works it through the method table.
TEST(List, MethodsAreInTheMethodTable) {
  const rt::Any held(Of({1, "a"}));
  const rt::Type* t = held.type();
  // The calls build on each other: [1,a] becomes [1,a,2], so Len gives 3, PopFront takes the 1,
  // and String sees [a,2].
  t->MethodByName("PushBacks")->Call(held.data(), {rt::Any(AnyList{2})});
  EXPECT_EQ(t->MethodByName("Len")->Call(held.data(), {})[0], rt::Any(rt::Int(3)));
  EXPECT_EQ(t->MethodByName("PopFront")->Call(held.data(), {})[0], rt::Any(1));
  EXPECT_EQ(t->MethodByName("String")->Call(held.data(), {})[0], rt::Any(std::string("[a,2]")));
  EXPECT_EQ(t->MethodByName("PushBack"), nullptr);  // it gives an Element, no Go value here
}

TEST(List, Pushes) {
  struct Case {
    const char* name;
    void (*op)(List& l);
    const char* want;
  };
  // PushFronts is expected to act as one push after another, which turns 1, 2, 3 around, while
  // PushFrontList keeps the order of the list it is given.
  const Case cases[] = {
      {"PushFronts", [](List& l) { l.PushFronts({1, 2, 3}); }, "[3,2,1,9]"},
      {"PushBacks", [](List& l) { l.PushBacks({1, 2, 3}); }, "[9,1,2,3]"},
      {"PushFront", [](List& l) { (void)l.PushFront("a"); }, "[a,9]"},
      {"PushFrontList", [](List& l) { l.PushFrontList(*Of({1, 2})); }, "[1,2,9]"},
      {"PushBackList", [](List& l) { l.PushBackList(*Of({1, 2})); }, "[9,1,2]"},
      {"PushBackList of itself", [](List& l) { l.PushBackList(l); }, "[9,9]"},
      {"PushFrontList of none", [](List& l) { l.PushFrontList(List()); }, "[9]"},
      {"InsertAfter", [](List& l) { (void)l.InsertAfter(l.Front(), 1); }, "[9,1]"},
      {"InsertBefore", [](List& l) { (void)l.InsertBefore(l.Front(), 1); }, "[1,9]"},
  };
  for (const Case& c : cases) {
    rt::Ptr<List> l = Of({9});
    c.op(*l);
    EXPECT_EQ(Text(*l), c.want) << c.name;
  }
  // Two elements are needed here: the [9,9] above would look the same if pushing a list into
  // itself turned the order around.
  rt::Ptr<List> ab = Of({"a", "b"});
  ab->PushFrontList(*ab);
  EXPECT_EQ(Text(*ab), "[a,b,a,b]");
}

TEST(List, Pops) {
  struct Case {
    const char* name;
    AnyList (*op)(List& l);
    const char* got;
    const char* left;
  };
  // A size of 0, below zero or above the length takes everything, unlike Pops of the hash maps,
  // where 0 takes nothing. Values come in the order they leave the list, so PopBacks gives 3
  // before 2.
  const Case cases[] = {
      {"PopBacks 2", [](List& l) { return l.PopBacks(2); }, "[3,2]", "[1]"},
      {"PopFronts 2", [](List& l) { return l.PopFronts(2); }, "[1,2]", "[3]"},
      {"PopFronts 0", [](List& l) { return l.PopFronts(0); }, "[1,2,3]", "[]"},
      {"PopFronts -5", [](List& l) { return l.PopFronts(-5); }, "[1,2,3]", "[]"},
      {"PopFronts 7", [](List& l) { return l.PopFronts(7); }, "[1,2,3]", "[]"},
      {"PopFrontAll", [](List& l) { return l.PopFrontAll(); }, "[1,2,3]", "[]"},
      {"PopBackAll", [](List& l) { return l.PopBackAll(); }, "[3,2,1]", "[]"},
      {"PopFront", [](List& l) { return AnyList{l.PopFront()}; }, "[1]", "[2,3]"},
      {"PopBack", [](List& l) { return AnyList{l.PopBack()}; }, "[3]", "[1,2]"},
  };
  for (const Case& c : cases) {
    rt::Ptr<List> l = Of({1, 2, 3});
    EXPECT_EQ(Text(c.op(*l)), c.got) << c.name;
    EXPECT_EQ(Text(*l), c.left) << c.name;
  }
  List empty;
  EXPECT_TRUE(empty.PopBack().IsNil());
  EXPECT_FALSE(empty.PopFronts(3).IsNil());
  EXPECT_EQ(empty.PopFronts(3).Len(), 0u);
}

TEST(List, Moves) {
  struct Case {
    const char* name;
    void (*op)(List& l, const Element& a, const Element& b, const Element& c);
    const char* want;
  };
  const Case cases[] = {
      {"MoveToFront", [](List& l, const Element&, const Element&, const Element& c) { l.MoveToFront(c); }, "[c,a,b]"},
      {"MoveToFront of the first", [](List& l, const Element& a, const Element&, const Element&) { l.MoveToFront(a); }, "[a,b,c]"},
      {"MoveToBack", [](List& l, const Element& a, const Element&, const Element&) { l.MoveToBack(a); }, "[b,c,a]"},
      {"MoveBefore", [](List& l, const Element& a, const Element&, const Element& c) { l.MoveBefore(c, a); }, "[c,a,b]"},
      {"MoveBefore its own mark", [](List& l, const Element& a, const Element&, const Element&) { l.MoveBefore(a, a); }, "[a,b,c]"},
      {"MoveAfter", [](List& l, const Element& a, const Element&, const Element& c) { l.MoveAfter(a, c); }, "[b,c,a]"},
      {"MoveAfter its own mark", [](List& l, const Element&, const Element& b, const Element&) { l.MoveAfter(b, b); }, "[a,b,c]"},
  };
  for (const Case& c : cases) {
    List l;
    // The declarators are evaluated from left to right, so the list starts as [a,b,c]. The third
    // handle is named e because c is the case.
    Element a = l.PushBack("a"), b = l.PushBack("b"), e = l.PushBack("c");
    c.op(l, a, b, e);
    EXPECT_EQ(Text(l), c.want) << c.name;
    // BackAll has to be read before PopBackAll empties the list. Both start from the back, so they
    // must agree after each move.
    const AnyList back = l.BackAll();
    EXPECT_EQ(Text(back), Text(l.PopBackAll())) << c.name;
  }
}

TEST(Element, StaysValidForItsHolder) {
  Element removed, orphan, foreign;
  List other;
  {
    rt::Ptr<List> l = Of({1});
    removed = l->PushBack(std::string("removed"));
    orphan = l->PushBack(std::string("orphan"));
    EXPECT_EQ(removed.Next(), orphan);
    EXPECT_EQ(orphan.Prev(), removed);
    EXPECT_FALSE(orphan.Next());
    EXPECT_FALSE(l->Front().Prev());
    EXPECT_EQ(l->Remove(removed), Any("removed"));
    EXPECT_EQ(l->Len(), 2);
    foreign = other.PushBack(std::string("foreign"));
    // Elements of another list, or removed ones, are not this list's.
    EXPECT_EQ(l->Remove(foreign), Any("foreign"));
    // A mark that is not in this list makes the insert give back an empty Element, and the 5 is
    // not stored, as the text check below shows.
    EXPECT_FALSE(l->InsertAfter(foreign, 5));
    EXPECT_FALSE(l->InsertBefore(removed, 5));
    l->MoveToFront(foreign);
    l->MoveBefore(removed, l->Front());
    EXPECT_EQ(Text(*l), "[1,orphan]");
    EXPECT_EQ(other.Len(), 1);
  }
  // The list is gone: its last element is readable and has no neighbours.
  EXPECT_EQ(orphan.Value(), Any("orphan"));
  EXPECT_FALSE(orphan.Prev());
  orphan.Value() = "replaced";
  EXPECT_EQ(orphan.Value(), Any("replaced"));
  EXPECT_EQ(removed.Value(), Any("removed"));
  EXPECT_FALSE(removed.Next());
  EXPECT_FALSE(removed.Prev());
  EXPECT_EQ(other.Front(), foreign);
  EXPECT_THROW((void)Element().Value(), rt::Panic);
}

TEST(Element, HandedOutBeforeRemoveAllIsIgnored) {
  for (bool clear : {false, true}) {
    List l;
    Element e = l.PushBack(1);
    (void)l.PushBack(2);
    // The push after this puts a new element in the list, so that a stale handle would have
    // something to disturb.
    clear ? l.Clear() : l.RemoveAll();
    (void)l.PushBack(3);
    l.MoveToFront(e);
    EXPECT_EQ(l.Remove(e), Any(1));
    l.Removes(std::vector<Element>{e, l.Front()});
    EXPECT_EQ(l.Len(), 0);
    EXPECT_FALSE(e.Next());
    EXPECT_EQ(e.Value(), Any(1));
  }
}

TEST(List, PoppedElementKeepsItsValue) {
  List l;
  Element e = l.PushBack(std::string("kept"));
  EXPECT_EQ(l.PopFront(), Any("kept"));
  // The pop must leave the value in the element; moving it out for the result would break this.
  EXPECT_EQ(e.Value(), Any("kept"));
  EXPECT_FALSE(e.Next());
}

TEST(List, Walks) {
  rt::Ptr<List> l = Of({1, 2, 3});
  std::vector<Any> seen;
  // The comma expression stores the value and then returns false, so the walk ends after the first
  // element.
  l->Iterator([&](const Element& e) { return seen.push_back(e.Value()), false; });
  EXPECT_EQ(seen, std::vector<Any>{1});
  seen.clear();
  l->IteratorDesc([&](const Element& e) { return seen.push_back(e.Value()), true; });
  EXPECT_EQ(seen, (std::vector<Any>{3, 2, 1}));
  int calls = 0;
  List().IteratorAsc([&](const Element&) { return ++calls, true; });
  List().RLockFunc([&](const ylist::LinkedList&) { ++calls; });
  EXPECT_EQ(calls, 0);
  List made;
  // LockFunc must create the missing storage, since the callback gets a reference to push into,
  // whereas RLockFunc above does not call back at all. The next call then adds the length to
  // calls, from 0 to 1.
  made.LockFunc([&](ylist::LinkedList& s) { (void)s.PushBack(7); });
  made.RLockFunc([&](const ylist::LinkedList& s) { calls += static_cast<int>(s.Len()); });
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(made.FrontValue(), Any(7));
  EXPECT_EQ(l->BackValue(), Any(3));
  EXPECT_EQ(l->Join("-"), "1-2-3");
  EXPECT_EQ(Of({1, "a", nullptr})->String(), "[1,a,]");
}

TEST(List, Json) {
  struct Case {
    const char* name;
    AnyList values;
    const char* want;
  };
  const Case cases[] = {
      {"empty", {}, "null"},
      {"values", {1, "a"}, R"([1,"a"])"},
  };
  for (const Case& c : cases) {
    auto [b, err] = Of(c.values)->MarshalJSON();
    ASSERT_EQ(err, nullptr) << c.name;
    EXPECT_EQ(std::string(b.begin(), b.end()), c.want) << c.name;
  }

  rt::Ptr<List> l = ylist::New(true);
  (void)l->PushBack(0);
  ASSERT_EQ(l->UnmarshalJSON(rt::BytesOf(R"([1, 2.5, "x"])")), nullptr);
  // Decoding adds to the 0 already stored instead of replacing it, and numbers arrive as their
  // JSON text.
  EXPECT_EQ(l->FrontAll(), (AnyList{0, json::Number("1"), json::Number("2.5"), "x"}));
  rt::error err = l->UnmarshalJSON(rt::BytesOf(R"({"a":1})"));
  ASSERT_NE(err, nullptr);
  // A search by rfind from position 0 can match only at the start, so this checks the prefix and
  // leaves the rest of the message free.
  EXPECT_EQ(err->Error().rfind("json.UnmarshalUseNumber failed", 0), 0u) << err->Error();
  EXPECT_EQ(l->Len(), 4);
  ASSERT_EQ(l->UnmarshalJSON(rt::BytesOf("null")), nullptr);
  EXPECT_EQ(l->Len(), 4);

  // Through the codec, in a record.
  Holder h{};
  ASSERT_EQ(json::Unmarshal(rt::BytesOf(R"({"items":[1,"b"]})"), &h), nullptr);
  EXPECT_EQ(h.Items.String(), "[1,b]");
  auto [out, merr] = json::Marshal(h);
  ASSERT_EQ(merr, nullptr);
  EXPECT_EQ(std::string(out.begin(), out.end()), R"({"items":[1,"b"]})");
}

TEST(List, UnmarshalValue) {
  struct Case {
    const char* name;
    Any value;
    AnyList want;
    bool fails;
  };
  // Text and bytes are decoded as JSON, so a string that is not JSON fails and does not become an
  // element, while the plain 5 becomes the only one.
  const Case cases[] = {
      {"list", AnyList{7, 8}, {7, 8}, false},
      {"JSON text", "[true]", {true}, false},
      {"JSON bytes", rt::BytesOf("[1]"), {json::Number("1")}, false},
      {"not JSON", "a", {}, true},
      {"single value", 5, {5}, false},
  };
  for (const Case& c : cases) {
    List l;
    rt::error err = l.UnmarshalValue(c.value);
    EXPECT_EQ(err != nullptr, c.fails) << c.name;
    EXPECT_EQ(Text(l.PopFrontAll()), Text(c.want)) << c.name;
  }
}

TEST(List, DeepCopy) {
  rt::AnyMap m{{"k", 1}};
  rt::Ptr<List> l = ylist::NewFrom({m, "x"}, true);
  Any copied = deepcopy::Copy(Any(l));
  const rt::Ptr<List>* copy = copied.As<rt::Ptr<List>>();
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy->get(), l.get());
  // The list shares the table of m, so this change shows in l, while the copy made before it keeps
  // 1.
  m.Set("k", 2);
  EXPECT_EQ((*copy)->String(), R"([{"k":1},x])");
  EXPECT_EQ(l->String(), R"([{"k":2},x])");
  EXPECT_EQ(yconv::String(Any(l)), l->String());
}

// Safe lists under several tasks; run clean under ThreadSanitizer.
TEST(List, SafeUnderConcurrentUse) {
  constexpr int kThreads = 8, kRounds = 2000;
  // Odd threads push d into c and even threads push c into d, so a push that held one list's lock
  // while waiting for the other's could deadlock here.
  rt::Ptr<List> a = ylist::New(true), c = ylist::NewFrom({1}, true), d = ylist::NewFrom({2}, true);
  std::atomic<int> popped{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kRounds; ++i) {
        Element e = a->PushBack(i);
        a->MoveToFront(e);
        if (!a->PopBack().IsNil()) ++popped;
        (void)a->String();
        // Pushed into each other from both sides at once.
        if (i % 500 == 0) (t % 2 ? c : d)->PushBackList(t % 2 ? *d : *c);
        (void)c->PopFronts(1);
        (void)c->PushBack(i);
      }
    });
  }
  for (std::thread& t : threads) t.join();
  // Each round pushes one value, which is either popped and counted or still in a: 8 * 2000 =
  // 16000. The sum holds only after the joins, when no push or pop is under way.
  EXPECT_EQ(popped.load() + a->Len(), kThreads * kRounds);
  EXPECT_GT(d->Len(), 1);
}

}  // namespace
