/*
 * Checks the reflection helpers on two types declared here. Point is a plain struct to arrive at;
 * Hidden has fields for ValueToInterface, from scalars to values it must refuse. The origin tests
 * compare addresses and write through the result, which shows that the walk reaches the pointee
 * and not a copy.
 */
#include "internal/reflection/reflection.h"

#include <gtest/gtest.h>

#include <complex>
#include <cstdint>

namespace reflectiontest {

struct Point {
  YX_RECORD(Point, "example.com/app/geo");
  YX_FIELD(X, "", rt::Int);
};

// Unexported fields: readable only through ValueToInterface's scalar rules.
struct Hidden {
  YX_RECORD(Hidden, "example.com/app/geo");
  YX_FIELD(small, "", signed char) = -3;
  YX_FIELD(word, "", unsigned short) = 7;
  YX_FIELD(ratio, "", float) = 0.5f;
  YX_FIELD(wave, "", std::complex<float>) = {1, 2};
  YX_FIELD(flag, "", bool) = true;
  YX_FIELD(text, "", std::string) = "t";
  YX_FIELD(ref, "", rt::Ptr<rt::Int>) = rt::New<rt::Int>(9);
  YX_FIELD(none, "", rt::Ptr<rt::Int>);
  YX_FIELD(held, "", rt::Any) = 4;
  YX_FIELD(point, "", ::reflectiontest::Point);
  YX_FIELD(list, "", rt::Slice<rt::Int>);
  // The one exported field, for contrast: it comes back with its own type.
  YX_FIELD(Open, "", rt::Int) = 5;
};

TEST(OriginValueAndKind, FollowsPointersToTheValue) {
  // Two levels, outer to inner to 5, so that a single step would still stop at a pointer.
  auto inner = rt::New<rt::Int>(5);
  auto outer = rt::New<rt::Ptr<rt::Int>>(inner);
  auto out = reflection::OriginValueAndKind(rt::Any(outer));
  EXPECT_EQ(out.InputKind, rt::Kind::Ptr);
  EXPECT_EQ(out.InputValue.type(), rt::TypeOf<rt::Ptr<rt::Ptr<rt::Int>>>());
  EXPECT_EQ(out.OriginKind, rt::Kind::Int);
  EXPECT_EQ(out.OriginValue.Int(), 5);
  // The origin is the pointee itself, so it can be set.
  out.OriginValue.SetInt(6);
  EXPECT_EQ(*inner, 6);
}

TEST(OriginValueAndKind, TheOriginOutlivesTheOutput) {
  // The pointer exists only in the copy the output holds.
  const rt::Value origin = reflection::OriginValueAndKind(rt::Any(rt::New<rt::Int>(7))).OriginValue;
  // The statement above has destroyed both the output and the rt::Any it was made from, so this
  // reads storage that only origin keeps alive.
  EXPECT_EQ(origin.Int(), 7);
}

TEST(OriginValueAndKind, NilPointerAndNothingEndAtTheInvalidValue) {
  // The outer pointer is set and the one it points to is nil, so the walk takes two steps before
  // it ends at the invalid value.
  auto through_nil = reflection::OriginValueAndKind(rt::Any(rt::New<rt::Ptr<rt::Int>>()));
  EXPECT_EQ(through_nil.InputKind, rt::Kind::Ptr);
  EXPECT_EQ(through_nil.OriginKind, rt::Kind::Invalid);
  EXPECT_FALSE(through_nil.OriginValue.IsValid());

  auto nothing = reflection::OriginValueAndKind(rt::Any());
  EXPECT_FALSE(nothing.InputValue.IsValid());
  EXPECT_EQ(nothing.InputKind, rt::Kind::Invalid);
  EXPECT_EQ(nothing.OriginKind, rt::Kind::Invalid);
}

TEST(OriginValueAndKind, TakesAReflectedValueAsItIs) {
  Point p{.X = 3};
  auto ptr = rt::New<Point>(p);
  // v refers to ptr itself, so its address can be compared with that of InputValue, and the
  // origin's with ptr.get().
  rt::Value v = rt::Value::AddrOf(&ptr);
  auto out = reflection::OriginValueAndKind(v);
  EXPECT_EQ(out.InputValue.addr(), v.addr());
  EXPECT_EQ(out.OriginKind, rt::Kind::Struct);
  EXPECT_EQ(out.OriginValue.addr(), ptr.get());
}

TEST(OriginTypeAndKind, FollowsPointerTypesEvenThroughNil) {
  const rt::Type* point = rt::TypeOf<Point>();
  const rt::Type* pp = rt::TypeOf<rt::Ptr<rt::Ptr<Point>>>();
  struct Case {
    const char* name;
    reflection::OriginTypeAndKindOutput out;
    const rt::Type* input;
    const rt::Type* origin;
  };
  // The nil pointer and the bare type must both lead from pp to point, though neither has a
  // pointee to follow.
  const Case cases[] = {
      {"nil pointer", reflection::OriginTypeAndKind(rt::Any(rt::Ptr<rt::Ptr<Point>>())), pp, point},
      {"type", reflection::OriginTypeAndKind(pp), pp, point},
      {"reflected value", reflection::OriginTypeAndKind(rt::Value::Of(Point{})), point, point},
      {"nothing", reflection::OriginTypeAndKind(rt::Any()), nullptr, nullptr},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.out.InputType, c.input) << c.name;
    EXPECT_EQ(c.out.OriginType, c.origin) << c.name;
    EXPECT_EQ(c.out.InputKind, c.input ? c.input->kind : rt::Kind::Invalid) << c.name;
    EXPECT_EQ(c.out.OriginKind, c.origin ? rt::Kind::Struct : rt::Kind::Invalid) << c.name;
  }
}

TEST(ValueToInterface, ReadsScalarsOfUnexportedFieldsInWideForms) {
  const rt::Value v = rt::Value::Of(Hidden{});
  auto get = [&](const char* name) { return reflection::ValueToInterface(v.FieldByName(name)); };
  struct Case {
    const char* field;
    rt::Any want;
  };
  // Equality of rt::Any compares types too, so wanting an int64 of -3 also proves that the signed
  // char was widened. The 0.5 is exact in float and double alike.
  const Case readable[] = {
      {"small", std::int64_t{-3}},
      {"word", std::uint64_t{7}},
      {"ratio", 0.5},
      {"wave", std::complex<double>(1, 2)},
      {"flag", true},
      {"text", "t"},
      {"ref", std::int64_t{9}},
      {"held", std::int64_t{4}},
      {"Open", 5},  // exported: the value itself, type and all
  };
  for (const auto& c : readable) {
    auto [value, ok] = get(c.field);
    EXPECT_TRUE(ok) << c.field;
    EXPECT_TRUE(value == c.want) << c.field << " gave " << (value.type() ? value.type()->name : "nil");
  }
  // none is a nil pointer; point and list are neither scalars nor pointers, so there is nothing to
  // give.
  for (const char* field : {"none", "point", "list"}) {
    auto [value, ok] = get(field);
    EXPECT_FALSE(ok) << field;
    EXPECT_TRUE(value.IsNil()) << field;
  }
  // An invalid value is refused before anything else is asked of it.
  EXPECT_FALSE(reflection::ValueToInterface(rt::Value()).ok);
}

}  // namespace reflectiontest
