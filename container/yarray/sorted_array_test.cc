/*
 * Tests the sorted arrays through their public operations. Most tests build an array with a
 * numeric or text comparator, change it, and compare the items read back with the expected order.
 * Others cover the missing comparator, the text and JSON forms, trimming at the ends, use from
 * several threads at once, and calls through the method table. CompareInts and Ints both go
 * through yconv::Int64, so items of different types can be compared and checked as plain integers.
 */
#include <gtest/gtest.h>

#include "internal/testutil/testutil.h"

#include <functional>
#include <thread>
#include <vector>

#include "container/yarray/yarray.h"
#include "internal/rt/method.h"
#include "internal/rt/panic.h"
#include "util/yconv/yconv.h"

namespace {

using yarray::SortedArray;
using yarray::SortedStrArray;

// Compares instead of subtracting, which could overflow for values far apart. The integer 5 and
// the text "5" count as equal here, which the insertion test below depends on.
int CompareInts(const rt::Any& a, const rt::Any& b) {
  const std::int64_t x = yconv::Int64(a), y = yconv::Int64(b);
  return x < y ? -1 : (x > y ? 1 : 0);
}

std::vector<std::int64_t> Ints(const SortedArray& a) {
  std::vector<std::int64_t> out;
  for (const rt::Any& v : a.Slice()) out.push_back(yconv::Int64(v));
  return out;
}

using testutil::PanicText;

TEST(SortedArray, Changes) {
  using V = std::vector<std::int64_t>;
  struct Case {
    const char* name;
    std::function<void(SortedArray&)> op;
    V want;
  };
  // Each op starts from an empty, non-unique array. In "remove values" each listed value takes
  // away one occurrence, so 1, 1, 1, 2 without 1, 1 leaves 1, 2. In "set array keeps repeats"
  // SetArray lets both 2s in despite unique mode, and only the later Append of 2 is skipped.
  const std::vector<Case> cases = {
      {"append sorts", [](SortedArray& a) { a.Append({3, 1, 2}); }, V{1, 2, 3}},
      {"repeat kept", [](SortedArray& a) { a.Append({3, 1, 2}).Add({2}); }, V{1, 2, 2, 3}},
      {"unique skips", [](SortedArray& a) { a.SetUnique(true).Append({3, 1, 2, 2}); }, V{1, 2, 3}},
      {"set unique removes", [](SortedArray& a) { a.Append({1, 1, 2}).SetUnique(true).SetUnique(true); }, V{1, 2}},
      {"set array keeps repeats", [](SortedArray& a) { a.SetUnique(true).SetArray(rt::AnyList{2, 1, 2}).Append({2}); }, V{1, 2, 2}},
      {"remove value", [](SortedArray& a) { a.Append({1, 2, 3}); EXPECT_TRUE(a.RemoveValue(2)); EXPECT_FALSE(a.RemoveValue(7)); }, V{1, 3}},
      {"remove values", [](SortedArray& a) { a.Append({1, 1, 1, 2}).RemoveValues({1, 1}); }, V{1, 2}},
      {"lock func resorts", [](SortedArray& a) { a.Append({1, 2, 3}).LockFunc([](rt::AnyList v) { v[0] = rt::Any(100); }); }, V{2, 3, 100}},
      {"walk negates", [](SortedArray& a) { a.Append({1, 2, 3}).Walk([](const rt::Any& v) { return rt::Any(-yconv::Int64(v)); }); }, V{-3, -2, -1}},
      {"merge", [](SortedArray& a) { a.Append({5}).Merge(rt::Any(rt::AnyList{4, 6})); }, V{4, 5, 6}},
      {"pops keep order", [](SortedArray& a) { a.Append({4, 2, 3, 1}); (void)a.PopLeft(); (void)a.PopRight(); }, V{2, 3}},
  };
  for (const Case& c : cases) {
    // A new array for each case, so neither items nor unique mode carry over from the one before.
    SortedArray a = yarray::NewSortedArray(CompareInts);
    c.op(a);
    EXPECT_EQ(Ints(a), c.want) << c.name;
  }
}

TEST(SortedArray, SearchAndInsertionPlace) {
  SortedArray a = yarray::NewSortedArray(CompareInts);
  EXPECT_EQ(a.Search(1), -1);
  EXPECT_FALSE(a.Contains(1));
  a.Append({10, 20, 30});
  EXPECT_EQ(a.Search(20), 1);
  // 25 would belong between 20 and 30, but a search reports only found items, not the place for a
  // missing one.
  EXPECT_EQ(a.Search(25), -1);
  // Equal items: tag them by type to see where the new one lands.
  SortedArray b = yarray::NewSortedArray(CompareInts);
  // The place among equal items depends on how many there are: with three the new one lands at
  // index 1, with two at index 0. A change to the search or insertion steps can break this without
  // disturbing the sort order.
  b.Append({rt::Any(std::int64_t{5}), rt::Any(std::int64_t{5}), rt::Any(std::int64_t{5})});
  b.Append({rt::Any(std::string("5"))});
  EXPECT_TRUE(b.At(1).Is<std::string>());  // between e1 and e2
  SortedArray c = yarray::NewSortedArray(CompareInts);
  c.Append({rt::Any(std::int64_t{5}), rt::Any(std::int64_t{5})});
  c.Append({rt::Any(std::string("5"))});
  EXPECT_TRUE(c.At(0).Is<std::string>());  // before e1
}

TEST(SortedArray, MissingComparator) {
  SortedArray a;
  // A single item needs no comparison, so this passes without a comparator; the second Append is
  // the first to need one.
  a.Append({1});
  EXPECT_EQ(a.Len(), 1);
  EXPECT_EQ(PanicText([&] { a.Append({2}); }), "comparator is missing for sorted array");
  EXPECT_EQ(a.Len(), 1);  // the panic released the lock
}

TEST(SortedArray, ReadsAndForms) {
  const yarray::Comparator byText = [](const rt::Any& x, const rt::Any& y) {
    return yconv::String(x).compare(yconv::String(y));
  };
  SortedArray a = yarray::NewSortedArrayFrom(rt::AnyList{1, 2.5, "a"}, byText);
  EXPECT_EQ(a.String(), R"([1,2.5,"a"])");
  // The nil converts to an empty text, which sorts first and is printed as a pair of quotes. "12"
  // is a text item yet is printed bare because it looks numeric.
  SortedArray b = yarray::NewSortedArrayFrom(rt::AnyList{rt::Any(), "12", "x\"y"}, byText);
  EXPECT_EQ(b.String(), R"(["",12,"x\"y"])");
  // The text "2" counts as 2 and nil as 0, so the sum is 1 + 2 + 0 = 3.
  SortedArray sum = yarray::NewSortedArrayFrom(rt::AnyList{1, "2", rt::Any()}, CompareInts);
  EXPECT_EQ(sum.Sum(), 3);
  EXPECT_EQ(a.Join("|"), "1|2.5|a");
  EXPECT_EQ(rt::ToString(a.MarshalJSON().value), R"([1,2.5,"a"])");
  // A default-constructed array has no storage, which marshals as null and not as an empty list.
  EXPECT_EQ(rt::ToString(SortedArray().MarshalJSON().value), "null");

  SortedArray clone = b.Clone();
  EXPECT_EQ(clone.Len(), 3);
  SortedArray u = yarray::NewSortedArray(CompareInts);
  u.SetUnique(true).Append({1});
  // The source refuses a second 1, but its clone accepts it and reaches length 2, which shows that
  // unique mode stayed behind.
  SortedArray uc = u.Clone();
  uc.Append({1});
  EXPECT_EQ(uc.Len(), 2);
  const rt::Any deep = u.DeepCopy();
  // The copy comes back as an Any holding a pointer to a SortedArray, hence the Ptr type asked for
  // here.
  EXPECT_EQ(deep.Get<rt::Ptr<SortedArray>>()->Len(), 1);
}

TEST(SortedArray, FilterEnds) {
  // Plain nil sorts first, a nil pointer as 0, integers by value.
  const auto rank = [](const rt::Any& v) -> std::int64_t {
    if (v.IsNil()) return INT64_MIN;
    return v.Is<rt::Ptr<rt::Int>>() ? 0 : yconv::Int64(v);
  };
  const yarray::Comparator cmp = [rank](const rt::Any& x, const rt::Any& y) {
    return rank(x) < rank(y) ? -1 : (rank(x) > rank(y) ? 1 : 0);
  };
  // An Any that holds a typed nil pointer is not itself nil, so rank gives it 0 and not INT64_MIN.
  // FilterNil still treats it as nil, and the cases below use that difference.
  const rt::Any nilPtr(rt::Ptr<rt::Int>{});
  SortedArray only = yarray::NewSortedArrayFrom(rt::AnyList{rt::Any(), rt::Any()}, cmp);
  EXPECT_TRUE(only.FilterNil().IsEmpty());
  // Sorted, this is nil, -1, nil pointer, 1. Trimming drops the leading nil and stops at -1.
  SortedArray middle = yarray::NewSortedArrayFrom(rt::AnyList{1, nilPtr, rt::Any(), -1}, cmp);
  EXPECT_EQ(middle.FilterNil().Len(), 3);  // the nil pointer between -1 and 1 stays
  // Sorted, this is nil, nil pointer, 1, so both nils are at the front and only 1 is left.
  SortedArray front = yarray::NewSortedArrayFrom(rt::AnyList{1, nilPtr, rt::Any()}, cmp);
  EXPECT_EQ(front.FilterNil().Len(), 1);
  // Zero counts as empty as well: nil, 0, 2 is trimmed to 2.
  SortedArray empties = yarray::NewSortedArrayFrom(rt::AnyList{0, 2, rt::Any()}, cmp);
  EXPECT_EQ(empties.FilterEmpty().Len(), 1);
}

TEST(SortedArray, Unmarshal) {
  SortedArray a;
  ASSERT_FALSE(a.UnmarshalJSON(rt::BytesOf("[9,10]")));
  // An array without a comparator gets the text one when decoding, and as text "10" comes before
  // "9".
  EXPECT_EQ(a.Join(","), "10,9");
  SortedArray b = yarray::NewSortedArray(CompareInts);
  ASSERT_FALSE(b.UnmarshalValue(rt::Any(rt::AnyList{3, 1, 2})));
  EXPECT_EQ(Ints(b), (std::vector<std::int64_t>{1, 2, 3}));
  // Text is taken as JSON, so input that doesn't parse must come back as an error; a set error
  // converts to true.
  EXPECT_TRUE(b.UnmarshalValue(rt::Any(std::string("no json"))));
}

TEST(SortedStrArray, Basics) {
  SortedStrArray a = yarray::NewSortedStrArrayFrom(rt::Strings{"c", "a", "b"});
  EXPECT_EQ(a.Slice(), (rt::Strings{"a", "b", "c"}));
  a.Append({"b", "0"});
  EXPECT_EQ(a.Slice(), (rt::Strings{"0", "a", "b", "b", "c"}));
  // Turning unique mode on removes the second "b" already stored, and the "a" appended next is
  // skipped as a repeat.
  a.SetUnique(true).Append({"a"});
  EXPECT_EQ(a.Slice(), (rt::Strings{"0", "a", "b", "c"}));
  EXPECT_EQ(a.Search("b"), 2);
  EXPECT_TRUE(a.ContainsI("C"));
  EXPECT_EQ(a.String(), R"([0,"a","b","c"])");
  // Texts that are not numbers add 0, as does "0" itself.
  EXPECT_EQ(a.Sum(), 0);

  // Unlike a zero SortedArray, a zero SortedStrArray can order several items without being given a
  // comparator.
  SortedStrArray zero;
  zero.Append({"y", "x"});
  EXPECT_EQ(zero.Join(","), "x,y");
  // Empty texts sort to the front, so trimming the ends removes both.
  SortedStrArray sorted = yarray::NewSortedStrArrayFrom(rt::Strings{"", "z", ""});
  EXPECT_EQ(sorted.FilterEmpty().Slice(), (rt::Strings{"z"}));

  SortedStrArray j;
  ASSERT_FALSE(j.UnmarshalJSON(rt::BytesOf(R"(["q","p"])")));
  EXPECT_EQ(j.Slice(), (rt::Strings{"p", "q"}));
  ASSERT_FALSE(j.UnmarshalValue(rt::Any(rt::AnyList{"n", "m"})));
  EXPECT_EQ(j.Slice(), (rt::Strings{"m", "n"}));
}

TEST(SortedStrArray, LargeSortedInputIsFast) {
  rt::Strings in = rt::Strings::Make(0, 200000);
  // Starting at 1000000 keeps every number at seven digits, so text order equals numeric order and
  // the input is already sorted. No time limit is asserted; a quadratic sort would need about 20
  // billion comparisons and show as a very long run.
  for (int i = 0; i < 200000; ++i) in.Append(std::to_string(1000000 + i));
  SortedStrArray a = yarray::NewSortedStrArrayFrom(in);
  EXPECT_EQ(a.Len(), 200000);
  EXPECT_EQ(a.At(0), "1000000");
}

TEST(SortedArrays, SafeUnderThreads) {
  // Both arrays are created safe because the threads below share them; without the lock these
  // calls would be data races.
  SortedArray a = yarray::NewSortedArray(CompareInts, true);
  SortedStrArray s = yarray::NewSortedStrArray(true);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 300; ++i) {
        // With i below 300, t * 1000 + i gives every thread its own range of values, so no value
        // is added twice.
        a.Add({t * 1000 + i});
        s.Add({std::to_string(i)});
        (void)a.Contains(5);
        (void)s.Search("7");
        // Pops follow an Add in the same thread and happen half as often, so the array is never
        // empty here and each of the 150 pops per thread removes an item.
        if (i % 2 == 0) (void)a.PopLeft();
      }
    });
  }
  for (auto& th : threads) th.join();
  // Each thread adds 300 and pops 150, so 150 per thread remain. Which values remain depends on
  // the timing, so only the count and the order are checked.
  EXPECT_EQ(a.Len(), 8 * 150);
  // The threads all add the same 300 texts, and without unique mode each of the 8 repeats is kept.
  EXPECT_EQ(s.Len(), 8 * 300);
  std::vector<std::int64_t> got = Ints(a);
  EXPECT_TRUE(std::is_sorted(got.begin(), got.end()));
}

// Code that holds an array only as an Any reads it through the method
// table; the comparator is set the same way.
TEST(Arrays, MethodsAreInTheMethodTable) {
  SortedArray sorted = yarray::NewSortedArrayFrom(rt::AnyList{3, 1, 2}, CompareInts);
  const yarray::SortedStrArray texts = yarray::NewSortedStrArrayFrom(rt::Strings{"b", "a"});
  const yarray::StrArray plain = yarray::NewStrArrayFrom(rt::Strings{"x", "y"});
  struct Case {
    rt::Any array;
    const char* method;
    rt::AnyList args;
    rt::Any want;
  };
  const Case cases[] = {
      {rt::Any(sorted), "Search", {rt::Any(2)}, rt::Int(1)},
      {rt::Any(sorted), "Sum", {}, rt::Int(6)},
      {rt::Any(texts), "Contains", {rt::Any(std::string("a"))}, true},
      {rt::Any(texts), "String", {}, std::string(R"(["a","b"])")},
      {rt::Any(plain), "At", {rt::Any(rt::Int(1))}, std::string("y")},
      {rt::Any(plain), "Len", {}, rt::Int(2)},
  };
  for (const Case& c : cases) {
    const rt::Method* m = c.array.type()->MethodByName(c.method);
    ASSERT_NE(m, nullptr) << c.method;
    // The call takes the receiver as an untyped pointer to the held value and returns its results
    // as a list; the methods used here have one result each.
    const rt::Slice<rt::Any> out = m->Call(c.array.data(), std::span<const rt::Any>(c.args.begin(), c.args.Len()));
    EXPECT_EQ(out[0], c.want) << c.method;
  }
  // A writer has a pointer receiver: it is in the method set of *SortedArray.
  EXPECT_FALSE(rt::FindMethod<void(yutil::Comparator)>(rt::TypeOf<SortedArray>(), "SetComparator"));
  // Looked up on the pointer type, the same name is found.
  auto set_comparator = rt::FindMethod<void(yutil::Comparator)>(rt::TypeOf<rt::Ptr<SortedArray>>(), "SetComparator");
  ASSERT_TRUE(set_comparator);
  const rt::Ptr<SortedArray> p = rt::New<SortedArray>(sorted);
  // The receiver is passed by address, so for a pointer type that is the address of p. The negated
  // comparator makes the array sort again into descending order, which proves the call reached the
  // object behind p.
  set_comparator(&p, yutil::Comparator([](const rt::Any& a, const rt::Any& b) { return -CompareInts(a, b); }));
  EXPECT_EQ(Ints(*p), (std::vector<std::int64_t>{3, 2, 1}));
}

}  // namespace
