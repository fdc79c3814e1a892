/*
 * Tests the atomic cells: what each write returns, wrap-around at the integer widths, and how
 * text, JSON and untyped values are read. The cells are used directly, as fields of a record that
 * the JSON codec fills, and through the method table of an rt::Any. The last test shares cells of
 * several kinds among eight threads and checks totals that a lost update would change.
 */
#include "container/ytype/ytype.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "internal/deepcopy/deepcopy.h"
#include "internal/json/json.h"
#include "internal/json/number.h"
#include "internal/rt/method.h"
#include "util/yconv/yconv.h"

namespace {

// Gives the codec a record with cells as fields; the tags set the JSON keys.
struct Flags {
  YX_RECORD(Flags, "example.com/app/model");
  YX_FIELD(On, R"(json:"on")", ytype::Bool);
  YX_FIELD(Count, R"(json:"count")", ytype::Int);
  YX_FIELD(Name, R"(json:"name")", ytype::String);
  YX_FIELD(Extra, R"(json:"extra")", ytype::Interface);
};

// A failed marshal is recorded, and the test goes on with the value as it is.
std::string Text(const rt::Result<rt::Bytes>& r) {
  EXPECT_EQ(r.err, nullptr);
  return rt::ToString(r.value);
}

TEST(Bool, SetReturnsWhatWasHeldAndCasComparesTheWord) {
  ytype::Bool b;
  EXPECT_FALSE(b.Val());
  // Set returns the old value: the first call finds false, the second finds the true that the
  // first stored.
  EXPECT_FALSE(b.Set(true));
  EXPECT_TRUE(b.Set(true));
  EXPECT_FALSE(b.Cas(false, true));
  EXPECT_TRUE(b.Val());
  EXPECT_TRUE(b.Cas(true, false));
  EXPECT_FALSE(b.Val());
  EXPECT_TRUE(ytype::NewBool(true)->Clone()->Val());
  EXPECT_FALSE(ytype::NewBool()->Val());
  EXPECT_EQ(ytype::NewBool(true)->String(), "true");
  EXPECT_EQ(Text(ytype::NewBool()->MarshalJSON()), "false");
}

TEST(Bool, UnmarshalJSON) {
  const struct {
    const char* json;
    bool want;
  } cases[] = {
      {R"("false")", false}, {"1", true}, {R"("on")", true}, {"true", true},
      {"0", false},          {"null", false}, {R"("")", false}, {R"("off")", false},
  };
  for (const auto& c : cases) {
    // Starts as the opposite of the wanted value, so a decoder that left the cell alone would
    // fail.
    ytype::Bool b(!c.want);
    EXPECT_EQ(b.UnmarshalJSON(rt::BytesOf(c.json)), nullptr);
    EXPECT_EQ(b.Val(), c.want) << c.json;
  }
}

TEST(Bool, JSONNullInARecordIsFalse) {
  Flags f{};
  // The cell starts true, so a skipped null would leave it true.
  f.On.Set(true);
  ASSERT_EQ(json::Unmarshal(rt::BytesOf(R"({"on":null})"), &f), nullptr);
  EXPECT_FALSE(f.On.Val());
}

TEST(Int, AddSetAndCas) {
  auto i = ytype::NewInt(10);
  // Add returns the new value and Set the old one: 10 + 5 = 15, Set(3) gives 15, 3 - 3 = 0. Cas(1,
  // 2) then fails because the cell holds 0.
  EXPECT_EQ(i->Add(5), 15);
  EXPECT_EQ(i->Set(3), 15);
  EXPECT_EQ(i->Add(-3), 0);
  EXPECT_FALSE(i->Cas(1, 2));
  EXPECT_TRUE(i->Cas(0, 2));
  EXPECT_EQ(i->Val(), 2);
  EXPECT_EQ(i->Clone()->Val(), 2);
  EXPECT_EQ(ytype::NewInt()->Val(), 0);
}

TEST(IntegerCells, AddWrapsAtTheWidth) {
  ytype::Int32 i32(std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(i32.Add(1), std::numeric_limits<std::int32_t>::min());
  ytype::Int64 i64(std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(i64.Add(1), std::numeric_limits<std::int64_t>::min());
  ytype::Uint32 u32;
  EXPECT_EQ(u32.Add(std::numeric_limits<std::uint32_t>::max()), std::numeric_limits<std::uint32_t>::max());
  EXPECT_EQ(u32.Add(1), 0u);
  auto u64 = ytype::NewUint64();
  EXPECT_EQ(u64->Add(std::numeric_limits<std::uint64_t>::max()), std::numeric_limits<std::uint64_t>::max());
  // The sum is taken modulo 2^64: the maximum plus 2 is 1.
  EXPECT_EQ(u64->Add(2), 1u);
  EXPECT_EQ(u64->String(), "1");
}

TEST(IntegerCells, TextAndJSON) {
  auto i = ytype::NewInt64(-42);
  EXPECT_EQ(i->String(), "-42");
  EXPECT_EQ(Text(i->MarshalJSON()), "-42");
  EXPECT_EQ(i->UnmarshalJSON(rt::BytesOf("0x1F")), nullptr);
  EXPECT_EQ(i->Val(), 31);
  // Quotes are not removed: the text does not read as a number.
  EXPECT_EQ(i->UnmarshalJSON(rt::BytesOf(R"("7")")), nullptr);
  EXPECT_EQ(i->Val(), 0);
  auto i32 = ytype::NewInt32();
  EXPECT_EQ(i32->UnmarshalValue("12"), nullptr);
  EXPECT_EQ(i32->Val(), 12);
  ytype::Int n(5);
  // Nil converts to 0, and that replaces the 5.
  EXPECT_EQ(n.UnmarshalValue(rt::Any()), nullptr);
  EXPECT_EQ(n.Val(), 0);
  ytype::Uint64 u;
  // This number is above the int64 maximum, so it must be read as unsigned.
  EXPECT_EQ(u.UnmarshalJSON(rt::BytesOf("18446744073709551615")), nullptr);
  EXPECT_EQ(u.Val(), std::numeric_limits<std::uint64_t>::max());
}

// Code that holds a cell only as an Any works it through the method table;
// the writers have pointer receivers.
TEST(Cells, MethodsAreInTheMethodTable) {
  const rt::Any hits(ytype::NewInt64(10));
  const rt::Type* t = hits.type();
  EXPECT_EQ(t->MethodByName("Add")->type->name, "func(int64) int64");
  EXPECT_EQ(t->MethodByName("Add")->Call(hits.data(), {rt::Any(std::int64_t(5))})[0], rt::Any(std::int64_t(15)));
  EXPECT_EQ(t->MethodByName("Cas")->Call(hits.data(), {rt::Any(std::int64_t(15)), rt::Any(std::int64_t(1))})[0],
            rt::Any(true));
  EXPECT_EQ(t->MethodByName("Val")->Call(hits.data(), {})[0], rt::Any(std::int64_t(1)));
  // The method set of the plain value leaves out Add, which changes the cell; the pointer held
  // above has it.
  EXPECT_EQ(rt::TypeOf<ytype::Int64>()->MethodByName("Add"), nullptr);
  const rt::Any text(ytype::NewString("a"));
  EXPECT_EQ(text.type()->MethodByName("Set")->Call(text.data(), {rt::Any(std::string("b"))})[0],
            rt::Any(std::string("a")));
  // Val does not change the cell, so it is found on the value type and runs on a const cell.
  auto val = rt::FindMethod<rt::Any()>(rt::TypeOf<ytype::Interface>(), "Val");
  ASSERT_TRUE(val);
  const ytype::Interface cell(rt::Any(2.5));
  EXPECT_EQ(val(&cell), rt::Any(2.5));
}

TEST(Interface, HoldsAnyTypeAndNothing) {
  auto c = ytype::NewInterface(1);
  EXPECT_EQ(c->Set("text"), rt::Any(1));
  EXPECT_EQ(c->Val(), rt::Any("text"));
  EXPECT_EQ(c->String(), "text");
  EXPECT_EQ(c->Set(rt::Any()), rt::Any("text"));
  EXPECT_TRUE(c->Val().IsNil());
  EXPECT_EQ(c->String(), "");
  EXPECT_EQ(Text(c->MarshalJSON()), "null");
  EXPECT_TRUE(ytype::NewInterface()->Val().IsNil());
  EXPECT_TRUE(ytype::Interface().Val().IsNil());
}

TEST(Interface, UnmarshalJSONKeepsNumbersAsTextAndFailuresChangeNothing) {
  ytype::Interface c(rt::Any("old"));
  EXPECT_NE(c.UnmarshalJSON(rt::BytesOf("{bad")), nullptr);
  EXPECT_EQ(c.Val(), rt::Any("old"));
  ASSERT_EQ(c.UnmarshalJSON(rt::BytesOf(R"({"n":1.10})")), nullptr);
  const rt::Any held = c.Val();
  const rt::AnyMap m = held.Get<rt::AnyMap>();
  const rt::Any n = m.Get("n");
  // A double would lose the trailing zero; json::Number keeps the text 1.10.
  EXPECT_EQ(n.Get<json::Number>().v, "1.10");
  EXPECT_EQ(Text(c.MarshalJSON()), R"({"n":1.10})");
}

TEST(Interface, DeepCopyCopiesTheHeldValue) {
  rt::AnyMap m = rt::AnyMap::Make();
  m.Set("a", 1);
  auto c = ytype::NewInterface(m);
  const rt::Any copy = deepcopy::Copy(rt::Any(c));
  // Changed after the copy: the copy must still read 1, which it would not if it shared the map.
  m.Set("a", 2);
  const auto cell = copy.Get<rt::Ptr<ytype::Interface>>();
  const rt::Any held = cell->Val();
  EXPECT_EQ(held.Get<rt::AnyMap>().Get("a"), rt::Any(1));
}

TEST(String, SetValAndJSON) {
  auto s = ytype::NewString();
  EXPECT_EQ(s->Val(), "");
  EXPECT_EQ(s->Set("a\"b"), "");
  EXPECT_EQ(s->Set("x"), "a\"b");
  EXPECT_EQ(Text(ytype::NewString("<a\"b>")->MarshalJSON()), R"("\u003ca\"b\u003e")");
  EXPECT_EQ(s->UnmarshalJSON(rt::BytesOf(R"("hello")")), nullptr);
  EXPECT_EQ(s->Val(), "hello");
  EXPECT_EQ(s->UnmarshalValue(12), nullptr);
  EXPECT_EQ(s->String(), "12");
}

TEST(Cells, AreFoundByTheCodecAndTheConversions) {
  Flags f{};
  ASSERT_EQ(json::Unmarshal(rt::BytesOf(R"({"on":"true","count":7,"name":"n","extra":[1]})"), &f), nullptr);
  EXPECT_TRUE(f.On.Val());
  EXPECT_EQ(f.Count.Val(), 7);
  EXPECT_EQ(f.Name.Val(), "n");
  // The quoted "true" was accepted as input, but the cell writes a bare true.
  EXPECT_EQ(Text(json::Marshal(rt::Any(f))), R"({"on":true,"count":7,"name":"n","extra":[1]})");
  EXPECT_EQ(yconv::String(rt::Any(ytype::NewInt(9))), "9");
  EXPECT_EQ(rt::TypeOf<ytype::String>()->name, "ytype.String");
  const rt::Any copy = deepcopy::Copy(rt::Any(ytype::NewInt32(4)));
  EXPECT_EQ(copy.Get<rt::Ptr<ytype::Int32>>()->Val(), 4);
}

TEST(Cells, EveryStepIsAtomicUnderEightThreads) {
  constexpr int kThreads = 8;
  constexpr int kSteps = 10000;
  ytype::Int64 sum;
  ytype::Uint32 count;
  ytype::Bool winner;
  ytype::Int cas;
  ytype::Interface last;
  ytype::String text;
  std::vector<std::thread> threads;
  // One slot for each thread, so the threads write to separate elements without a lock.
  std::vector<int> wins(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      if (winner.Cas(false, true)) wins[t] = 1;
      for (int i = 0; i < kSteps; ++i) {
        sum.Add(2);
        count.Add(1);
        // Retries when another thread changed cas between Val and Cas; each pass of the outer loop
        // adds exactly 1.
        for (;;) {
          const rt::Int seen = cas.Val();
          if (cas.Cas(seen, seen + 1)) break;
        }
        last.Set(rt::Int(i));
        text.Set(std::to_string(i));
        (void)last.Val();
        (void)text.Val();
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(sum.Val(), 2 * kThreads * kSteps);
  EXPECT_EQ(count.Add(0), static_cast<std::uint32_t>(kThreads * kSteps));
  EXPECT_EQ(cas.Val(), kThreads * kSteps);
  int total = 0;
  for (int w : wins) total += w;
  // winner is never set back to false, so one Cas finds false and the other seven fail.
  EXPECT_EQ(total, 1);
  // Each thread ends by storing 9999, so whichever Set comes last overall leaves 9999.
  EXPECT_EQ(last.Val(), rt::Any(rt::Int(kSteps - 1)));
  EXPECT_EQ(text.Val(), std::to_string(kSteps - 1));
}

}  // namespace
