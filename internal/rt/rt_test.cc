/*
 * Exercises the runtime layer through its umbrella header: type descriptors, Any, errors, slices,
 * hooks and Value. The records at the top serve several tests, while the hook tests add small
 * records that each stand for one shape of embedding. Several cases write through one view, such
 * as a Value or a hook, and then read the C++ object itself, so a write that landed in a copy
 * would fail them.
 */
#include "internal/rt/rt.h"

#include <gtest/gtest.h>

namespace rttest {

struct Base {
  YX_RECORD(Base, "example.com/app/model");
  YX_FIELD(Id, R"(json:"id")", rt::Int);
};

struct User {
  YX_RECORD(User, "example.com/app/model");
  YX_EMBED(Base, "", ::rttest::Base);
  YX_FIELD(Name, R"(json:"name" v:"required")", std::string) = "anonymous";
  YX_FIELD(Tags, "", rt::Slice<std::string>);
  YX_FIELD(Next, "", rt::Ptr<User>);
  YX_FIELD(secret, "", std::string);
};

// A named integer: its descriptor keeps kind Int but has a name of its own, and its String method
// is found as a hook just as a record's is.
struct Status : rt::Named<rt::Int> {
  YX_NAMED_TYPE("Status", "example.com/app/model");
  std::string String() const { return v == 1 ? "on" : "off"; }
};

// String is const and UnmarshalValue is not. That difference decides which of the two the value
// type's hooks may offer and which need a pointer.
struct Counter {
  YX_RECORD(Counter, "example.com/app/model");
  YX_FIELD(N, "", rt::Int);
  std::string String() const { return "counter"; }
  // When v holds something other than an rt::Int, N stays as it was and the result is still a nil
  // error.
  rt::error UnmarshalValue(const rt::Any& v) {
    if (auto p = v.As<rt::Int>()) N = *p;
    return nullptr;
  }
};

TEST(TypeNames, FollowGo) {
  struct Case {
    const rt::Type* type;
    const char* name;
    rt::Kind kind;
  };
  // Some names differ from the C++ spelling: Bytes prints as []uint8 because Go's byte is an
  // alias, and a Result<Int> return prints as the pair (int, error).
  const Case cases[] = {
      {rt::TypeOf<rt::Int>(), "int", rt::Kind::Int},
      {rt::TypeOf<rt::Uint>(), "uint", rt::Kind::Uint},
      {rt::TypeOf<std::int64_t>(), "int64", rt::Kind::Int64},
      {rt::TypeOf<std::uint64_t>(), "uint64", rt::Kind::Uint64},
      {rt::TypeOf<rt::Int32>(), "int32", rt::Kind::Int32},
      {rt::TypeOf<unsigned char>(), "uint8", rt::Kind::Uint8},
      {rt::TypeOf<rt::Bytes>(), "[]uint8", rt::Kind::Slice},
      {rt::TypeOf<rt::AnyMap>(), "map[string]interface {}", rt::Kind::Map},
      {rt::TypeOf<rt::Ptr<rt::Int>>(), "*int", rt::Kind::Ptr},
      {rt::TypeOf<std::array<rt::Int, 3>>(), "[3]int", rt::Kind::Array},
      {rt::TypeOf<rt::Func<rt::Any()>>(), "func() interface {}", rt::Kind::Func},
      {rt::TypeOf<rt::Func<rt::Result<rt::Int>(std::string, rt::Int)>>(), "func(string, int) (int, error)", rt::Kind::Func},
      {rt::TypeOf<User>(), "model.User", rt::Kind::Struct},
      {rt::TypeOf<rt::Ptr<User>>(), "*model.User", rt::Kind::Ptr},
      {rt::TypeOf<Status>(), "model.Status", rt::Kind::Int},
      {rt::TypeOf<rt::error>(), "error", rt::Kind::Interface},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.type->name, c.name);
    EXPECT_EQ(c.type->kind, c.kind) << c.name;
  }
  // Both are 8 bytes wide, yet int and int64 have to stay separate types, as in Go.
  EXPECT_NE(rt::TypeOf<rt::Int>(), rt::TypeOf<std::int64_t>());
  EXPECT_EQ(rt::TypeOf<rt::Int>()->size, 8u);
  // A plain literal 5 is stored as Go's int, and 5u as its uint.
  EXPECT_EQ(rt::Any(5).type(), rt::TypeOf<rt::Int>());
  EXPECT_EQ(rt::Any(5u).type(), rt::TypeOf<rt::Uint>());
}

TEST(Records, FieldsInDeclarationOrder) {
  const rt::Type* t = rt::TypeOf<User>();
  ASSERT_EQ(t->fields.size(), 5u);
  EXPECT_EQ(t->fields[0].name, "Base");
  EXPECT_TRUE(t->fields[0].embedded);
  EXPECT_EQ(t->fields[1].tag, R"(json:"name" v:"required")");
  EXPECT_EQ(t->fields[3].type(), rt::TypeOf<rt::Ptr<User>>());
  EXPECT_TRUE(t->fields[1].IsExported());
  EXPECT_FALSE(t->fields[4].IsExported());
  // RecordBuilder fills in a field's package path just for names that do not start with A to Z,
  // and secret is one.
  EXPECT_EQ(t->fields[4].pkg_path, "example.com/app/model");
  EXPECT_EQ(t->pkg_path, "example.com/app/model");
}

TEST(AnyValue, KeepsGoTypeIdentity) {
  rt::Any i = 1, i64 = std::int64_t{1}, s = "1";
  EXPECT_EQ(i.type()->name, "int");
  EXPECT_EQ(i64.type()->name, "int64");
  // The same number under two types is not equal: the dynamic type is part of an interface value.
  EXPECT_FALSE(i == i64);
  EXPECT_FALSE(i == s);
  EXPECT_TRUE(i == rt::Any(1));
  EXPECT_TRUE(rt::Any().IsNil());
  rt::Any nil_ptr = rt::Ptr<rt::Int>();
  EXPECT_FALSE(nil_ptr.IsNil());  // a typed nil is a value
  ASSERT_NE(s.As<std::string>(), nullptr);
  EXPECT_EQ(*s.As<std::string>(), "1");

  rt::Map<rt::Any, rt::Int> keys = rt::Map<rt::Any, rt::Int>::Make();
  // The three keys hold a 1 of type int, a 1 of type int64 and the string "1", so no Set replaces
  // an earlier entry.
  keys.Set(1, 1);
  keys.Set(std::int64_t{1}, 2);
  keys.Set("1", 3);
  EXPECT_EQ(keys.Len(), 3u);
}

TEST(AnyValue, LargeValuesAreShared) {
  User u;
  u.Name = "x";
  rt::Any a = u;
  rt::Any b = a;
  // Copying the Any did not copy the User: both give the same address.
  EXPECT_EQ(a.data(), b.data());
  EXPECT_EQ(a.As<User>()->Name, "x");
}

TEST(AnyValue, ErrorsKeepTheirDynamicType) {
  rt::error e = rt::NewError("boom");
  rt::Any a = e;
  EXPECT_EQ(a.type()->name, "*errors.errorString");
  EXPECT_EQ(a.AsError(), e);
  // An empty error turns into a nil Any, unlike a nil Ptr, which keeps its type and so counts as a
  // value.
  EXPECT_TRUE(rt::Any(rt::error()).IsNil());
  ASSERT_NE(a.type()->hooks.Error, nullptr);
  EXPECT_EQ(a.type()->hooks.Error(a.data()), "boom");
}

// An error kind: an error that offers a code.
class Coded {
 public:
  virtual ~Coded() = default;
  virtual int Code() const = 0;
};
// Coded is unrelated to ErrorBase, so As<Coded> can succeed only by looking at the dynamic type of
// the held object.
class CodedError : public rt::ErrorBase, public Coded {
 public:
  std::string Error() const override { return "coded"; }
  int Code() const override { return 7; }
};

TEST(ErrorHandle, KindsAreFoundOnTheHeldError) {
  rt::error coded = std::make_shared<CodedError>();
  ASSERT_NE(coded.As<Coded>(), nullptr);
  EXPECT_EQ(coded.As<Coded>()->Code(), 7);
  EXPECT_NE(coded.As<CodedError>(), nullptr);
  EXPECT_EQ(rt::NewError("plain").As<Coded>(), nullptr);
  EXPECT_EQ(rt::error().As<Coded>(), nullptr);
  EXPECT_TRUE(rt::error() == nullptr);
  EXPECT_FALSE(coded == nullptr);
  EXPECT_EQ(coded->Error(), "coded");
  rt::error same = coded;
  EXPECT_EQ(same, coded);
  EXPECT_NE(rt::error(std::make_shared<CodedError>()), coded);  // identity, as Go compares pointers
}

TEST(SliceHandle, NilDiffersFromEmptyAndAppendShares) {
  rt::Slice<rt::Int> nil;
  EXPECT_TRUE(nil.IsNil());
  EXPECT_FALSE(rt::Slice<rt::Int>::Make(0).IsNil());
  // With length 2 and capacity 4, Append(7) on t fills slot 2 in place. Sub(0, 3) then looks past
  // the length of 2 to find the 7 through s.
  rt::Slice<rt::Int> s = rt::Slice<rt::Int>::Make(2, 4);
  rt::Slice<rt::Int> t = s;
  t.Append(7);
  EXPECT_EQ(s.Sub(0, 3)[2], 7);  // within capacity the buffer is shared
  nil.Append(1);
  EXPECT_EQ(nil.Len(), 1u);
}

TEST(Hooks, ValueAndPointerReceivers) {
  const rt::Type* t = rt::TypeOf<Counter>();
  const rt::Type* pt = rt::TypeOf<rt::Ptr<Counter>>();
  EXPECT_NE(t->hooks.String, nullptr);
  EXPECT_EQ(t->hooks.UnmarshalValue, nullptr);  // needs a mutable receiver
  EXPECT_NE(pt->hooks.String, nullptr);
  EXPECT_NE(pt->hooks.UnmarshalValue, nullptr);
  EXPECT_EQ(t->PtrTo(), pt);
  auto p = rt::New<Counter>();
  // The hook takes the address of the Ptr, not of the Counter it points to. A nil error tests as
  // false, so ASSERT_FALSE means success.
  ASSERT_FALSE(pt->hooks.UnmarshalValue(&p, rt::Any(5)));
  EXPECT_EQ(p->N, 5);
  EXPECT_NE(rt::TypeOf<Status>()->hooks.String, nullptr);
}

struct TextTarget {
  YX_RECORD(TextTarget, "example.com/app/model");
  YX_FIELD(N, "", rt::Int);
  rt::error UnmarshalText(const rt::Bytes&) { return nullptr; }
};

TEST(Hooks, PointerTypeOfARecordIsFoundWithoutBeingNamed) {
  // UnmarshalText is not const, so the pointer type's descriptor is where its hook has to appear.
  const rt::Type* pt = rt::TypeOf<TextTarget>()->PtrTo();
  ASSERT_NE(pt, nullptr);
  EXPECT_EQ(pt->name, "*model.TextTarget");
  EXPECT_NE(pt->hooks.UnmarshalText, nullptr);
}

// Named1, Named2 and Counter each return a different text from String, so the result shows which
// embedded hook was reached.
struct Named1 {
  YX_RECORD(Named1, "example.com/app/model");
  YX_FIELD(V, "", rt::Int);
  std::string String() const { return "named1"; }
};
struct Named2 {
  YX_RECORD(Named2, "example.com/app/model");
  std::string String() const { return "named2"; }
};
struct Deeper {
  YX_RECORD(Deeper, "example.com/app/model");
  YX_EMBED(Named2, "", ::rttest::Named2);
};
struct EmbedsCounter {
  YX_RECORD(EmbedsCounter, "example.com/app/model");
  YX_EMBED(Counter, "", ::rttest::Counter);
};
struct EmbedsTwo {
  YX_RECORD(EmbedsTwo, "example.com/app/model");
  YX_EMBED(Named1, "", ::rttest::Named1);
  YX_EMBED(Counter, "", ::rttest::Counter);
};
// String is found at depth 2 through Deeper and its Named2, and at depth 1 through Named1.
struct ShallowWins {
  YX_RECORD(ShallowWins, "example.com/app/model");
  YX_EMBED(Deeper, "", ::rttest::Deeper);
  YX_EMBED(Named1, "", ::rttest::Named1);
};
struct OwnWins {
  YX_RECORD(OwnWins, "example.com/app/model");
  YX_EMBED(Counter, "", ::rttest::Counter);
  std::string String() const { return "own"; }
};
// The embedded field is a pointer, so a promoted hook has to dereference it before it can call the
// Counter's method.
struct EmbedsPointer {
  YX_RECORD(EmbedsPointer, "example.com/app/model");
  YX_EMBED(Counter, "", rt::Ptr<::rttest::Counter>);
};

template <class T>
std::string StringHook(const T& v) {
  const rt::Type* t = rt::TypeOf<T>();
  return t->hooks.String ? t->hooks.String(&v) : "<none>";
}

TEST(Hooks, EmbeddedFieldsPromoteTheirHooks) {
  EXPECT_EQ(StringHook(EmbedsCounter{}), "counter");
  EXPECT_EQ(StringHook(EmbedsTwo{}), "<none>");       // two at one depth cancel out
  EXPECT_EQ(StringHook(ShallowWins{}), "named1");     // the shallower one wins
  EXPECT_EQ(StringHook(Deeper{}), "named2");
  EXPECT_EQ(StringHook(OwnWins{}), "own");            // the record's own hook first
  // The value type offers no mutable receiver, so the embedded Counter's UnmarshalValue is not
  // promoted here.
  EXPECT_EQ(rt::TypeOf<EmbedsCounter>()->hooks.UnmarshalValue, nullptr);

  EmbedsPointer with_counter{};
  with_counter.Counter = rt::New<Counter>();
  EXPECT_EQ(StringHook(with_counter), "counter");
  EXPECT_THROW(StringHook(EmbedsPointer{}), rt::Panic);  // a nil embedded pointer
}

TEST(Hooks, PointerHooksReachAFieldHeldByValue) {
  auto p = rt::New<EmbedsCounter>();
  const rt::Type* pt = rt::TypeOf<rt::Ptr<EmbedsCounter>>();
  ASSERT_NE(pt->hooks.UnmarshalValue, nullptr);
  EXPECT_EQ(pt->hooks.UnmarshalValue(&p, rt::Any(9)), nullptr);
  EXPECT_EQ(p->Counter.N, 9);  // changed in place
  EXPECT_EQ(pt->hooks.String(&p), "counter");
}

TEST(ValueHandle, WalksAndSetsRecords) {
  User u;
  // The Value refers to u itself, so every setter below changes u.
  rt::Value v = rt::Value::AddrOf(&u);
  v.FieldByName("Name").SetString("ann");
  // The outer Field(0) is the embedded Base, the inner one its Id.
  v.Field(0).Field(0).SetInt(7);
  EXPECT_EQ(u.Name, "ann");
  EXPECT_EQ(u.Base.Id, 7);
  rt::Value tags = v.FieldByName("Tags");
  EXPECT_TRUE(tags.IsNil());
  tags.Append(rt::Value::Of("a"));
  EXPECT_EQ(u.Tags.Len(), 1u);
  rt::Value next = v.FieldByName("Next");
  // Next starts as a nil pointer, so it needs a User to point to before Elem can be written
  // through.
  next.AllocPtr();
  next.Elem().FieldByName("Name").SetString("bob");
  EXPECT_EQ(u.Next->Name, "bob");
  EXPECT_FALSE(v.FieldByName("secret").CanInterface());
  EXPECT_FALSE(v.FieldByName("secret").CanSet());

  // Of holds a copy of u, which can be read but not set.
  rt::Value copy = rt::Value::Of(u);
  EXPECT_FALSE(copy.CanSet());
  const rt::Any name = copy.Field(1).Interface();
  // As returns a pointer, so [0] dereferences it and gives the whole string, not a character.
  EXPECT_EQ(name.As<std::string>()[0], "ann");
}

TEST(ValueHandle, MapsAndInterfaces) {
  rt::AnyMap m = rt::AnyMap::Make();
  rt::Value v = rt::Value::AddrOf(&m);
  v.SetMapIndex(rt::Value::Of("k"), rt::Value::Of(3));
  ASSERT_TRUE(m.Contains("k"));
  const rt::Any k = m.Get("k");
  EXPECT_EQ(*k.As<rt::Int>(), 3);
  rt::Value got = v.MapIndex(rt::Value::Of("k"));
  // The map's element type is interface {}, so MapIndex gives a Value of that kind and Elem
  // unwraps it to the int 3.
  EXPECT_EQ(got.kind(), rt::Kind::Interface);
  EXPECT_EQ(got.Elem().Int(), 3);
  // An absent key gives an invalid Value, not a zero one.
  EXPECT_FALSE(v.MapIndex(rt::Value::Of("absent")).IsValid());
}

TEST(ValueHandle, Convert) {
  const rt::Any status = rt::Value::Of(7).Convert(rt::TypeOf<Status>()).Interface();
  EXPECT_EQ(status.As<Status>()->v, 7);
  // The fraction is dropped, as in a Go conversion: 2.9 becomes 2.
  EXPECT_EQ(rt::Value::Of(2.9).Convert(rt::TypeOf<rt::Int>()).Int(), 2);
  auto bytes = rt::Value::Of("hi").Convert(rt::TypeOf<rt::Bytes>()).Interface();
  EXPECT_EQ(rt::ToString(*bytes.As<rt::Bytes>()), "hi");
  // A conversion that does not exist is reported as an invalid Value rather than a panic.
  EXPECT_FALSE(rt::Value::Of("hi").Convert(rt::TypeOf<rt::Int>()).IsValid());
}

}  // namespace rttest
