/*
 * Checks the Var through its public methods and through the libraries that meet it as a plain
 * value: the yconv conversions, the JSON codec, the deep copy, the method table and Sprintf. The
 * tests of Set and of copying run once for an unsafe and once for a safe Var. The last tests cover
 * concurrent use of one safe Var and a null reference to a Var.
 */
#include "container/yvar/yvar.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "internal/deepcopy/deepcopy.h"
#include "internal/json/json.h"
#include "internal/json/number.h"
#include "internal/rt/method.h"
#include "util/yconv/yconv.h"

namespace {

// A named type over rt::Int, used to show that IsInt goes by the exact type and not by the
// underlying one.
struct Level : rt::Named<rt::Int> {
  YX_NAMED_TYPE("Level", "example.com/app/model");
};

// The json tags differ from the field names only in case, which lets the tests tell a lookup by
// tag (name) from one by field name (Name). Note covers a Var held by value inside a record.
struct User {
  YX_RECORD(User, "example.com/app/model");
  YX_FIELD(Name, R"(json:"name")", std::string);
  YX_FIELD(Age, R"(json:"age")", rt::Int);
  YX_FIELD(Note, R"(json:"note")", yvar::Var);
};

std::string Text(const rt::Result<rt::Bytes>& r) {
  EXPECT_EQ(r.err, nullptr);
  return rt::ToString(r.value);
}

TEST(Var, TypedReadsConvertTheHeldValue) {
  auto v = yvar::New("42");
  EXPECT_EQ(v->Int(), 42);
  EXPECT_EQ(v->Int8(), 42);
  EXPECT_EQ(v->Uint16(), 42u);
  EXPECT_EQ(v->Int64(), 42);
  EXPECT_EQ(v->Float64(), 42.0);
  EXPECT_TRUE(v->Bool());
  EXPECT_EQ(v->String(), "42");
  EXPECT_EQ(rt::ToString(v->Bytes()), "42");
  EXPECT_EQ(v->Strings().Len(), 1u);
  EXPECT_EQ(yvar::New("1.5s")->Duration(), ytime::Duration(1500000000));
  EXPECT_EQ(yvar::New("2024-05-06 07:08:09")->YTime()->String(), "2024-05-06 07:08:09");
  // With d/m/Y the first number is the day, so 06/05/2024 is 6 May and not 5 June.
  EXPECT_EQ(yvar::New("06/05/2024")->YTime({"d/m/Y"})->String(), "2024-05-06 00:00:00");
  const rt::Slice<rt::Int> ints = yvar::New("[1,2,3]")->Ints();
  ASSERT_EQ(ints.Len(), 3u);
  EXPECT_EQ(ints[2], 3);
  EXPECT_EQ(yvar::New(rt::Any())->Int(), 0);
  EXPECT_EQ(yvar::New(rt::Any())->String(), "");
  EXPECT_EQ(yvar::Var().Uint64(), 0u);
}

TEST(Var, SetReturnsTheOldValueInBothForms) {
  for (bool safe : {false, true}) {
    yvar::Var v(1, safe);
    EXPECT_EQ(v.IsSafe(), safe);
    EXPECT_EQ(v.Set("x"), rt::Any(1));
    EXPECT_EQ(v.Val(), rt::Any("x"));
    // Nil can be stored like any other value: the call returns the x set before and leaves the Var
    // nil.
    EXPECT_EQ(v.Set(rt::Any()), rt::Any("x"));
    EXPECT_TRUE(v.Val().IsNil());
    EXPECT_TRUE(v.IsNil());
    EXPECT_EQ(v.Interface(), v.Val());
  }
}

// Each row expects at most one kind to be true. The pointer to an int64 counts as an integer,
// while Level and nil match none.
TEST(Var, KindTestsFollowTypeIdentity) {
  std::int64_t n = 3;
  const struct {
    rt::Any value;
    bool is_int, is_uint, is_float, is_slice, is_map, is_struct;
  } cases[] = {
      {rt::Any(1), true, false, false, false, false, false},
      {rt::Any(std::int8_t{1}), true, false, false, false, false, false},
      {rt::Any(rt::Ptr<std::int64_t>(rt::New<std::int64_t>(n))), true, false, false, false, false, false},
      {rt::Any(Level{}), false, false, false, false, false, false},
      {rt::Any(rt::Uint32(1)), false, true, false, false, false, false},
      {rt::Any(2.5f), false, false, true, false, false, false},
      {rt::Any(rt::Strings{"a"}), false, false, false, true, false, false},
      {rt::Any(rt::AnyMap::Make()), false, false, false, false, true, false},
      {rt::Any(User{}), false, false, false, false, false, true},
      {rt::Any(), false, false, false, false, false, false},
  };
  for (const auto& c : cases) {
    const yvar::Var v(c.value);
    const std::string name = c.value.IsNil() ? "nil" : c.value.type()->name;
    EXPECT_EQ(v.IsInt(), c.is_int) << name;
    EXPECT_EQ(v.IsUint(), c.is_uint) << name;
    EXPECT_EQ(v.IsFloat(), c.is_float) << name;
    EXPECT_EQ(v.IsSlice(), c.is_slice) << name;
    EXPECT_EQ(v.IsMap(), c.is_map) << name;
    EXPECT_EQ(v.IsStruct(), c.is_struct) << name;
  }
  EXPECT_TRUE(yvar::New(0)->IsEmpty());
  EXPECT_FALSE(yvar::New(0)->IsNil());
  // A null pointer wrapped in an Any still carries its type, yet IsNil reports it as nil.
  EXPECT_TRUE(yvar::New(rt::Ptr<std::int64_t>())->IsNil());
}

// Here yconv receives the Var itself, by reference or by value, and must convert what it holds:
// the text 0x10 is read as hexadecimal, giving 16.
TEST(Var, TheConversionsAskTheVar) {
  auto v = yvar::New("0x10", true);
  EXPECT_EQ(yconv::Int64(rt::Any(v)), 16);
  EXPECT_EQ(yconv::Int64(rt::Any(*v)), 16);
  EXPECT_EQ(yconv::Uint64(rt::Any(v)), 16u);
  EXPECT_EQ(yconv::String(rt::Any(v)), "0x10");
  EXPECT_TRUE(yconv::Bool(rt::Any(v)));
  EXPECT_EQ(rt::ToString(yconv::Bytes(rt::Any(v))), "0x10");
  auto f = yvar::New("2.5");
  EXPECT_EQ(yconv::Float64(rt::Any(f)), 2.5);
  EXPECT_EQ(yconv::Float32(rt::Any(f)), 2.5f);
  EXPECT_EQ(yconv::YTime(rt::Any(yvar::New("2024-01-02 03:04:05")))->String(), "2024-01-02 03:04:05");
  const rt::Strings list = yconv::Strings(rt::Any(yvar::New(rt::AnyList{1, "b"})));
  ASSERT_EQ(list.Len(), 2u);
  EXPECT_EQ(list[1], "b");
  EXPECT_EQ(rt::Sprintf("%v", yvar::New(7)), "7");
}

// Templates and conversions find the Var's methods by name.
TEST(Var, MethodsAreInTheMethodTable) {
  const rt::Type* t = rt::TypeOf<yvar::Var>();
  // The mixed list shows conversion per element: Ints turns the text 7 and the number 8 into 7 and
  // 8, Strings turns both into text. Int64 of the whole list gives 0.
  yvar::Var v(rt::AnyList{"7", 8});
  struct Case {
    const char* name;
    const char* signature;
    rt::Any want;
  };
  const Case cases[] = {
      {"Val", "func() interface {}", rt::AnyList{"7", 8}},
      {"String", "func() string", std::string(R"(["7",8])")},
      {"Ints", "func() []int", rt::Slice<rt::Int>{7, 8}},
      {"Strings", "func() []string", rt::Strings{"7", "8"}},
      {"IsSlice", "func() bool", true},
      {"IsNil", "func() bool", false},
      {"Int64", "func() int64", std::int64_t(0)},
      {"Duration", "func() time.Duration", ytime::Duration(0)},
  };
  for (const Case& c : cases) {
    const rt::Method* m = t->MethodByName(c.name);
    ASSERT_NE(m, nullptr) << c.name;
    EXPECT_EQ(m->type->name, c.signature) << c.name;
    rt::Slice<rt::Any> out = m->Call(&v, {});
    ASSERT_EQ(out.Len(), 1u) << c.name;
    EXPECT_EQ(rt::Sprintf("%#v", out[0]), rt::Sprintf("%#v", c.want)) << c.name;
  }
  const rt::Method* map = t->MethodByName("Map");
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->type->name, "func([]string) map[string]interface {}");

  // Set has a pointer receiver: it is in the method set of *Var only.
  EXPECT_EQ(t->MethodByName("Set"), nullptr);
  rt::Ptr<yvar::Var> p = yvar::New(1);
  // The receiver type is now the reference, so the address passed is that of p, not of the Var.
  // The call returns the old 1 and leaves x, which is why IsInt is false below.
  const rt::Method* set = rt::TypeOf<rt::Ptr<yvar::Var>>()->MethodByName("Set");
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->Call(&p, {rt::Any("x")})[0], rt::Any(1));
  EXPECT_EQ(p->String(), "x");
  auto is_int = rt::FindMethod<bool()>(rt::TypeOf<rt::Ptr<yvar::Var>>(), "IsInt");
  ASSERT_TRUE(is_int);
  EXPECT_FALSE(is_int(&p));
  // The fillers take a yconv::Pointer, which has no Go type.
  EXPECT_EQ(t->MethodByName("Scan"), nullptr);
}

TEST(Var, JSON) {
  auto v = yvar::New(rt::AnyList{1, "a"});
  EXPECT_EQ(Text(v->MarshalJSON()), R"([1,"a"])");
  // The unfinished array has to fail; the two elements counted next show that the old list is
  // still held.
  EXPECT_NE(v->UnmarshalJSON(rt::BytesOf("[1,")), nullptr);
  EXPECT_EQ(v->Interfaces().Len(), 2u);
  ASSERT_EQ(v->UnmarshalJSON(rt::BytesOf("1.10")), nullptr);
  const rt::Any held = v->Val();
  // As a floating-point number 1.10 would lose its final zero; the kept text preserves it.
  EXPECT_EQ(held.Get<json::Number>().v, "1.10");

  User u{};
  ASSERT_EQ(json::Unmarshal(rt::BytesOf(R"({"name":"a","note":{"k":[1]}})"), &u), nullptr);
  EXPECT_EQ(u.Note.MapStrAny().Len(), 1u);
  EXPECT_EQ(Text(json::Marshal(rt::Any(u))), R"({"name":"a","age":0,"note":{"k":[1]}})");
}

TEST(Var, CloneSharesAndCopyDeepCopies) {
  rt::AnyMap m = rt::AnyMap::Make();
  m.Set("a", 1);
  for (bool safe : {false, true}) {
    yvar::Var v(m, safe);
    auto clone = v.Clone();
    auto copy = v.Copy();
    const rt::Any deep = deepcopy::Copy(rt::Any(rt::New<yvar::Var>(v)));
    // The map is changed after the copies are made: whoever shares it sees 2, the deep copies
    // still see 1.
    m.Set("a", 2);
    EXPECT_EQ(clone->IsSafe(), safe);
    EXPECT_EQ(copy->IsSafe(), safe);
    EXPECT_EQ(clone->Map().Get("a"), rt::Any(2));
    EXPECT_EQ(copy->Map().Get("a"), rt::Any(1));
    EXPECT_EQ(deep.Get<rt::Ptr<yvar::Var>>()->Map().Get("a"), rt::Any(1));
    // Both rounds share m, so it goes back to 1 for the second one.
    m.Set("a", 1);
  }
}

TEST(Var, ListAndMapForms) {
  auto list = yvar::New(rt::AnyList{1, "b"});
  const yvar::Vars vars = list->Vars();
  ASSERT_EQ(vars.Len(), 2u);
  EXPECT_EQ(vars[0]->Int(), 1);
  EXPECT_FALSE(vars[0]->IsSafe());
  EXPECT_TRUE(yvar::New(rt::AnyList::Make(0))->Vars().IsNil());
  EXPECT_EQ(list->Slice().Len(), 2u);
  EXPECT_EQ(list->Floats().Len(), 2u);

  auto map = yvar::New(R"({"a":"1","b":{"c":2}})");
  const yvar::MapStrVar m = map->MapStrVar();
  ASSERT_EQ(m.Len(), 2u);
  EXPECT_EQ(m.Get("a")->Int(), 1);
  EXPECT_TRUE(yvar::New(rt::Any())->MapStrVar().IsNil());
  EXPECT_EQ(map->MapStrStr().Get("a"), "1");
  EXPECT_EQ(yvar::New(User{"n", 3, {}})->Map().Get("name"), rt::Any("n"));
  // No field has a tag called none, so the key still comes from the json tag.
  EXPECT_EQ(yvar::New(User{"n", 3, {}})->Map({"none"}).Get("age"), rt::Any(rt::Int(3)));
}

TEST(Var, ItemValuesOfAHeldList) {
  auto v = yvar::New(rt::AnyList{rt::AnyMap{{"id", 1}}, User{"a", 2, {}}, rt::AnyMap{{"id", 1}}, rt::AnyMap{{"x", 3}}});
  // Two of the four items have an id, both 1, so the plain form gives two values and the unique
  // form one. Items without the key are left out, not filled with nil.
  const rt::AnyList ids = v->ListItemValues("id");
  ASSERT_EQ(ids.Len(), 2u);
  EXPECT_EQ(ids[1], rt::Any(1));
  EXPECT_EQ(v->ListItemValuesUnique("id").Len(), 1u);
  // Records are searched by field name here, so Name finds the User; the maps have no such key.
  const rt::AnyList names = v->ListItemValues("Name");
  ASSERT_EQ(names.Len(), 1u);
  EXPECT_EQ(names[0], rt::Any("a"));
  EXPECT_TRUE(yvar::New(3)->ListItemValues("id").IsNil());
}

TEST(Var, ScanFillsRecordsAndMaps) {
  // Each value is converted to the type of its field: the text 7 becomes the number 7, and hi ends
  // up held by the Var in Note.
  auto v = yvar::New(rt::AnyMap{{"name", "x"}, {"age", "7"}, {"note", "hi"}});
  User u{};
  ASSERT_EQ(v->Scan(&u), nullptr);
  EXPECT_EQ(u.Name, "x");
  EXPECT_EQ(u.Age, 7);
  EXPECT_EQ(u.Note.String(), "hi");
  rt::Map<std::string, rt::Int> typed;
  ASSERT_EQ(yvar::New(rt::AnyMap{{"k", "5"}})->MapToMap(&typed), nullptr);
  EXPECT_EQ(typed.Get("k"), 5);
  rt::Slice<User> users;
  ASSERT_EQ(yvar::New(R"([{"name":"p"},{"name":"q"}])")->Structs(&users), nullptr);
  ASSERT_EQ(users.Len(), 2u);
  EXPECT_EQ(users[1].Name, "q");
}

// Even-numbered threads write the texts 0 to 4999 and odd-numbered ones read. Whenever a read
// falls, it has to give a number in that range, since the starting value is 0 as well.
TEST(Var, ASafeVarTakesReadsAndWritesFromEightThreads) {
  constexpr int kThreads = 8;
  constexpr int kSteps = 5000;
  auto v = yvar::New(rt::Int(0), true);
  std::vector<std::thread> threads;
  // One slot per thread, so the counters need no lock; they are read only after the joins.
  std::vector<int> bad(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kSteps; ++i) {
        if (t % 2 == 0) {
          v->Set(std::to_string(i));
        } else {
          const rt::Int n = v->Int();
          if (n < 0 || n >= kSteps) ++bad[t];
          (void)v->String();
        }
      }
    });
  }
  for (auto& th : threads) th.join();
  for (int b : bad) EXPECT_EQ(b, 0);
  // Every writer ends with 4999, so that is the final value whichever thread writes last.
  EXPECT_EQ(v->Int(), kSteps - 1);
}

// A null reference to a Var: the codec writes null and the deep copy gives
// a null reference, without calling the Var.
TEST(Var, AnAbsentVarIsWrittenAndCopiedAsNull) {
  const rt::Any absent = rt::Ptr<yvar::Var>();
  EXPECT_EQ(Text(json::Marshal(absent)), "null");
  const rt::Any copy = deepcopy::Copy(absent);
  EXPECT_TRUE(copy.Get<rt::Ptr<yvar::Var>>() == nullptr);
}

}  // namespace
