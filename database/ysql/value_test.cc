/*
 * Checks the conversion of arguments through a table of accepted inputs and a few refused ones,
 * comparing both the resulting value and the exact error text.
 */
#include "database/ysql/value.h"

#include <gtest/gtest.h>

#include "internal/rt/ptr.h"
#include "internal/rt/scalar.h"
#include "internal/testutil/testutil.h"

namespace ysql {
namespace {

// Named types over scalars, expected to convert like the scalar beneath them: Status(3) gives the
// integer 3.
struct Status : rt::Named<rt::Int> {
  YX_NAMED_TYPE("Status", "example.com/app/model");
};
struct Label : rt::Named<std::string> {
  YX_NAMED_TYPE("Label", "example.com/app/model");
};
// A plain record without a conversion of its own, used to provoke the unsupported error.
struct Point {
  YX_RECORD(Point, "example.com/app/model");
  YX_FIELD(X, "", rt::Int);
};

TEST(ToValue, ConvertsByKind) {
  const ytime::StdTime when = ytime::Unix(1700000000, 5);
  struct Case {
    rt::Any in;
    Value want;
  };
  const Case cases[] = {
      {rt::Any(), Null{}},
      {rt::Any(true), true},
      {rt::Any(rt::Int(-7)), std::int64_t(-7)},
      {rt::Any(static_cast<signed char>(-3)), std::int64_t(-3)},
      {rt::Any(rt::Uint(7)), std::uint64_t(7)},
      {rt::Any(static_cast<unsigned char>(200)), std::uint64_t(200)},
      {rt::Any(1.5f), 1.5},
      {rt::Any(std::string("x")), std::string("x")},
      {rt::Any(Status(3)), std::int64_t(3)},
      {rt::Any(Label("l")), std::string("l")},
      {rt::Any(rt::BytesOf("ab")), rt::BytesOf("ab")},
      {rt::Any(rt::Bytes()), Null{}},
      {rt::Any(rt::Ptr<rt::Int>()), Null{}},
      {rt::Any(rt::New<rt::Int>(9)), std::int64_t(9)},
      {rt::Any(rt::New<rt::Ptr<std::string>>(rt::New<std::string>("deep"))), std::string("deep")},
      {rt::Any(when), when},
      {rt::Any(Decimal{"1.25"}), Decimal{"1.25"}},
  };
  for (const Case& c : cases) {
    auto [v, err] = ToValue(c.in, 1);
    ASSERT_EQ(err, nullptr) << c.in.type()->name << ": " << testutil::ErrorText(err);
    // Comparing variants also compares which alternative they hold, so a signed 7 would not pass
    // where an unsigned 7 is wanted.
    EXPECT_EQ(v, c.want) << (c.in.IsNil() ? "nil" : c.in.type()->name);
  }
}

TEST(ToValue, RefusesOtherKindsNamingPositionAndType) {
  // The map stands second, so the error must say $2: the 1 before it converts, and the 3 after it
  // is not reached.
  auto [v, err] = ToValues(rt::AnyList{1, rt::AnyMap(), 3});
  EXPECT_EQ(testutil::ErrorText(err), "sql: converting argument $2 type: unsupported type map[string]interface {}, a map");
  EXPECT_EQ(testutil::ErrorText(ToValue(rt::Any(Point{}), 4).err),
            "sql: converting argument $4 type: unsupported type model.Point, a struct");
  // The pointer is followed before the kind is refused, so the message names model.Point and not a
  // pointer type.
  EXPECT_EQ(testutil::ErrorText(ToValue(rt::Any(rt::New<Point>()), 1).err),
            "sql: converting argument $1 type: unsupported type model.Point, a struct");
}

}  // namespace
}  // namespace ysql
