// The conversion methods that a type declares are asked before its kind.
#include <gtest/gtest.h>

#include "util/yconv/test_types.h"
#include "util/yconv/yconv.h"

namespace yconvtest {

// The methods here hand the held value to the library function of the same name, so a result shows
// whether a conversion asked the Box or read the record itself. This one adds a prefix, which
// neither the JSON text of the record nor the text of the held value would have.
std::string Box::String() const { return "box:" + yconv::String(Held); }
bool Box::Bool() const { return yconv::Bool(Held); }
std::int64_t Box::Int64() const { return yconv::Int64(Held); }
std::uint64_t Box::Uint64() const { return yconv::Uint64(Held); }
float Box::Float32() const { return yconv::Float32(Held); }
double Box::Float64() const { return yconv::Float64(Held); }
rt::Bytes Box::Bytes() const { return yconv::Bytes(Held); }
rt::Ptr<ytime::Time> Box::YTime(const rt::Strings& format) const { return yconv::YTime(Held, format); }
rt::AnyList Box::Interfaces() const { return yconv::Interfaces(Held); }
rt::Slice<rt::Int> Box::Ints() const { return yconv::Ints(Held); }
rt::Strings Box::Strings() const { return yconv::Strings(Held); }
rt::Slice<double> Box::Floats() const { return yconv::Floats(Held); }
rt::Slice<rt::Uint> Box::Uints() const { return yconv::Uints(Held); }

namespace {

// Both sides of a comparison go through the same formatter, so one kind of check serves lists of
// different element types and a mismatch prints readable text.
std::string Text(const rt::Any& v) { return rt::Sprintf("%#v", v); }

TEST(Methods, ScalarConversionsAskTheValue) {
  // Without the methods a record reads as its JSON text, which is no number.
  const Box box{rt::AnyList{"0x10", 2}};
  EXPECT_EQ(yconv::String(box), "box:[\"0x10\",2]");
  EXPECT_TRUE(yconv::Bool(Box{"on"}));
  EXPECT_FALSE(yconv::Bool(Box{"off"}));
  EXPECT_EQ(yconv::Int64(Box{"0x10"}), 16);
  // 300 does not fit a signed byte: it wraps to 300 - 256 = 44 and is not clamped to 127.
  EXPECT_EQ(yconv::Int8(Box{300}), 44);
  // -1 wraps to 2^64 - 1, the largest unsigned value.
  EXPECT_EQ(yconv::Uint64(Box{-1}), 18446744073709551615u);
  EXPECT_EQ(yconv::Float64(Box{"2.5"}), 2.5);
  EXPECT_EQ(yconv::Float32(Box{"0.5"}), 0.5f);
  EXPECT_EQ(yconv::Bytes(Box{"ab"}), rt::BytesOf("ab"));
  EXPECT_EQ(yconv::YTime(Box{"2024-05-01"}, {"Y-m-d"})->Day(), 1);
  EXPECT_EQ(yconv::Time(Box{"2024-05-02"}).Day(), 2);
  // Through a pointer, the pointer's method set has them too.
  EXPECT_EQ(yconv::Int64(rt::New<Box>(Box{"7"})), 7);
}

TEST(Methods, ListConversionsAskTheirOwnListFirst) {
  const Box numbers{rt::AnyList{1, 2}};
  // The result has the element type of the function called, though the held list holds any values.
  EXPECT_EQ(Text(yconv::Int32s(numbers)), Text(rt::Slice<rt::Int32>{1, 2}));
  EXPECT_EQ(Text(yconv::Strings(numbers)), Text(rt::Strings{"1", "2"}));
  EXPECT_EQ(Text(yconv::Float32s(numbers)), Text(rt::Slice<float>{1, 2}));
  EXPECT_EQ(Text(yconv::Uint64s(numbers)), Text(rt::Slice<std::uint64_t>{1, 2}));
  EXPECT_EQ(Text(yconv::Interfaces(numbers)), Text(rt::AnyList{1, 2}));
  // The text is read as a JSON list with one item, not as a number.
  EXPECT_EQ(Text(yconv::Ints(Box{"[5]"})), Text(rt::Slice<rt::Int>{5}));
}

}  // namespace
}  // namespace yconvtest
