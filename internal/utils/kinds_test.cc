/*
 * One table runs the seven kind predicates over each sample value, so a row states the full
 * classification of that value and a test that starts to accept too much fails too. The rows
 * concentrate on what separates the predicates: how many pointers each follows, whether a nil
 * pointer still counts, and whether a named type passes for the built-in one.
 */
#include "internal/utils/kinds.h"

#include <gtest/gtest.h>

#include <array>

namespace kindstest {

// Only its type matters here: IsStruct walks pointer types without reading values, so even a nil
// pointer to a pointer to Point counts as a record.
struct Point {
  YX_RECORD(Point, "example.com/app/geo");
  YX_FIELD(X, "", rt::Int);
};

// Its kind is that of the built-in int, but it is named, so the expected answer is false in all
// seven columns.
struct Level : rt::Named<rt::Int> {
  YX_NAMED_TYPE("Level", "example.com/app/geo");
};

TEST(KindTests, ByKindAndPointers) {
  struct Case {
    const char* name;
    rt::Any value;
    // Expected answers in the order the loop checks them. The rows are positional, so a new column
    // must take the same place in each row.
    bool array, slice, map, record, sint, uint, flt;
  };
  // Behind one pointer this list passes IsArray and IsSlice, behind two only IsSlice, since
  // IsArray follows a single pointer.
  const auto list = rt::Slice<rt::Int>{1};
  const Case cases[] = {
      {"nothing", rt::Any(), false, false, false, false, false, false, false},
      {"list", list, true, true, false, false, false, false, false},
      {"array", std::array<rt::Int, 2>{}, true, true, false, false, false, false, false},
      {"pointer to a list", rt::New<rt::Slice<rt::Int>>(list), true, true, false, false, false, false, false},
      {"pointer to a pointer to a list", rt::New<rt::Ptr<rt::Slice<rt::Int>>>(rt::New<rt::Slice<rt::Int>>(list)), false, true, false, false, false,
       false, false},
      {"nil pointer to a list", rt::Ptr<rt::Slice<rt::Int>>(), false, false, false, false, false, false, false},
      {"map", rt::AnyMap::Make(), false, false, true, false, false, false, false},
      {"pointer to a map", rt::New<rt::AnyMap>(), false, false, true, false, false, false, false},
      {"nil pointer to a map", rt::Ptr<rt::AnyMap>(), false, false, false, false, false, false, false},
      {"record", Point{}, false, false, false, true, false, false, false},
      {"nil pointer to a record", rt::Ptr<rt::Ptr<Point>>(), false, false, false, true, false, false, false},
      {"int", 1, false, false, false, false, true, false, false},
      {"int8", static_cast<signed char>(1), false, false, false, false, true, false, false},
      {"int32", rt::Int32(1), false, false, false, false, true, false, false},
      {"int64", std::int64_t{1}, false, false, false, false, true, false, false},
      {"pointer to an int", rt::New<rt::Int>(), false, false, false, false, true, false, false},
      {"pointer to a pointer to an int", rt::New<rt::Ptr<rt::Int>>(), false, false, false, false, false, false, false},
      {"named int", Level(1), false, false, false, false, false, false, false},
      {"uint", 1u, false, false, false, false, false, true, false},
      {"uint8", static_cast<unsigned char>(1), false, false, false, false, false, true, false},
      {"uintptr", rt::Uintptr(1), false, false, false, false, false, false, false},
      {"float32", 1.0f, false, false, false, false, false, false, true},
      {"pointer to a float64", rt::New<double>(), false, false, false, false, false, false, true},
      {"text", "1", false, false, false, false, false, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utils::IsArray(c.value), c.array) << c.name;
    EXPECT_EQ(utils::IsSlice(c.value), c.slice) << c.name;
    EXPECT_EQ(utils::IsMap(c.value), c.map) << c.name;
    EXPECT_EQ(utils::IsStruct(c.value), c.record) << c.name;
    EXPECT_EQ(utils::IsInt(c.value), c.sint) << c.name;
    EXPECT_EQ(utils::IsUint(c.value), c.uint) << c.name;
    EXPECT_EQ(utils::IsFloat(c.value), c.flt) << c.name;
  }
}

}  // namespace kindstest
