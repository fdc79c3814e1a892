/*
 * Checks the scalar conversions against tables of inputs and expected results. Each input is held
 * in an rt::Any, so its exact type reaches the conversion and decides between a type's own text,
 * the number rules and the byte rules. The tables concentrate on edges: nil, blanks, signs, NaN,
 * infinities, width limits and byte lists. A failing table row prints its input with "%#v" to
 * identify it.
 */
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "util/yconv/test_types.h"
#include "util/yconv/yconv.h"

namespace yconv {
namespace {

using yconvtest::Color;
using yconvtest::Label;
using yconvtest::Point;
using yconvtest::Status;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct StringCase {
  rt::Any in;
  std::string want;
};

// Nil and empty differ: a nil list or map gives "", an empty map gives "{}". Pointers are
// followed, even two deep, and a nil one gives "". Floats are written without an exponent, so 1e21
// has 22 digits, and 0.1f prints as "0.1" because it is formatted at its own width.
TEST(String, ExactTypesHooksKindsAndJSON) {
  const std::vector<StringCase> cases = {
      {nullptr, ""},
      {"text", "text"},
      {rt::Int(-12), "-12"},
      {std::int8_t{-8}, "-8"},
      {std::uint64_t{18446744073709551615u}, "18446744073709551615"},
      {0.1, "0.1"},
      {0.1f, "0.1"},
      {1e21, "1000000000000000000000"},
      {kNaN, "NaN"},
      {kInf, "+Inf"},
      {-kInf, "-Inf"},
      {true, "true"},
      {rt::BytesOf("raw"), "raw"},
      {rt::Ptr<rt::Int>(), ""},
      {rt::New<rt::Int>(5), "5"},
      {rt::New<rt::Ptr<rt::Int>>(rt::New<rt::Int>(7)), "7"},
      {rt::Slice<rt::Int>{1, 2, 3}, "[1,2,3]"},
      {rt::Slice<rt::Int>(), ""},
      {rt::AnyMap::Make(), "{}"},
      {rt::AnyMap(), ""},
      {Status(5), "5"},
      {Label("tag"), "tag"},
      {Color(1), "red"},
      {Point{3, 4}, R"({"X":3,"Y":4})"},
      {yerror::New("broken"), "broken"},
      {ytime::Duration(90 * ytime::Minute), "1h30m0s"},
      {ytime::StdTime(), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(String(c.in), c.want) << rt::Sprintf("%#v", c.in);
}

TEST(String, TimesByValueAndByPointer) {
  const ytime::StdTime zero;
  // A pointer to the zero time is not tested for zero.
  EXPECT_EQ(String(rt::New<ytime::StdTime>(zero)), zero.String());
  // Nil pointers give an empty text for both time types. The two differ in form: StdTime writes
  // the fraction and the zone, ytime::Time stops at the seconds.
  EXPECT_EQ(String(rt::Ptr<ytime::StdTime>()), "");
  const ytime::StdTime t = ytime::StdTime::Date(2024, 5, 1, 12, 30, 45, 500000000, ytime::UTCLocation());
  EXPECT_EQ(String(t), "2024-05-01 12:30:45.5 +0000 UTC");
  EXPECT_EQ(String(ytime::Time(t)), "2024-05-01 12:30:45");
  EXPECT_EQ(String(rt::New<ytime::Time>(t)), "2024-05-01 12:30:45");
  EXPECT_EQ(String(rt::Ptr<ytime::Time>()), "");
  EXPECT_EQ(String(ytime::Time()), "");
}

struct BoolCase {
  rt::Any in;
  bool want;
};

// False texts are matched in any case but as a whole, so " 0" is true. Lists and maps go by
// length, so a list holding one 0 is true, and a pointer goes by nil alone, so one to "false" is
// true. Negative zero is true as well; its text is "-0", not "0".
TEST(Bool, FalseTextsLengthsAndPointers) {
  const std::vector<BoolCase> cases = {
      {nullptr, false},
      {"OFF", false},
      {"No", false},
      {"FALSE", false},
      {"0", false},
      {"", false},
      {" 0", true},
      {"nil", true},
      {"yes", true},
      {rt::BytesOf("off"), false},
      {rt::BytesOf("on"), true},
      {rt::Slice<rt::Int>(), false},
      {rt::Slice<rt::Int>{0}, true},
      {rt::AnyMap::Make(), false},
      {rt::AnyMap{{"a", 1}}, true},
      {std::array<rt::Int, 0>{}, false},
      {rt::New<std::string>("false"), true},
      {rt::Ptr<rt::Int>(), false},
      {Point{}, true},
      {0.0, false},
      {-0.0, true},
      {kNaN, true},
      {rt::Int(0), false},
      {std::uint8_t{2}, true},
      {Status(0), false},
      {Label("off"), false},
  };
  for (const auto& c : cases) EXPECT_EQ(Bool(c.in), c.want) << rt::Sprintf("%#v", c.in);
}

struct Int64Case {
  rt::Any in;
  std::int64_t want;
};

// Texts may be hexadecimal with a sign, a leading zero does not mean octal ("010" is 10), and
// "1e3" is read as a float and truncated. Blanks make a text invalid and give 0. Floats beyond the
// range stop at the limits, but the largest uint64 keeps its bits and becomes -1. Bytes are
// little-endian, 1 + 2 * 256 = 513, and a ninth byte is ignored.
TEST(Int64, TextsFloatsBytesAndLimits) {
  const std::vector<Int64Case> cases = {
      {nullptr, 0},
      {"0x1F", 31},
      {"-0x1F", -31},
      {"0X10", 16},
      {"+5", 5},
      {" 5", 0},
      {"5 ", 0},
      {"010", 10},
      {"1e3", 1000},
      {"1.9", 1},
      {"-1.9", -1},
      {"abc", 0},
      {"0x", 0},
      {"NaN", 0},
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      {"1e300", INT64_MAX},
      {"-1e300", INT64_MIN},
      {rt::Bytes{0x01, 0x02}, 513},
      {rt::Bytes{1, 0, 0, 0, 0, 0, 0, 0, 9}, 1},
      {true, 1},
      {false, 0},
      {std::uint64_t{18446744073709551615u}, -1},
      {1.9, 1},
      {-1.9f, -1},
      {kNaN, 0},
      {kInf, INT64_MAX},
      {-kInf, INT64_MIN},
      {1e19, INT64_MAX},
      {Status(7), 7},
      {Label("12"), 12},
      {rt::New<rt::Int>(9), 9},
      // A named type's own text comes first: "3ns" is no number.
      {ytime::Duration(3), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(Int64(c.in), c.want) << rt::Sprintf("%#v", c.in);
}

// Narrowing wraps and does not stop at the limit: 300 - 256 = 44, 70000 - 65536 = 4464, and 2^32 +
// 1 leaves 1. For the unsigned widths -1 has all bits set.
TEST(Int64, NarrowWidthsKeepTheLowBits) {
  EXPECT_EQ(Int8(300), 44);
  EXPECT_EQ(Int16(70000), 4464);
  EXPECT_EQ(Int32(rt::Int(4294967297)), 1);
  EXPECT_EQ(Int(std::int64_t{5}), 5);
  EXPECT_TRUE(Int(rt::Any(rt::Int(5))) == 5);
  EXPECT_EQ(Uint8(-1), 255);
  EXPECT_EQ(Uint16(-1), 65535);
  EXPECT_EQ(Uint32(-1), 4294967295u);
}

struct Uint64Case {
  rt::Any in;
  std::uint64_t want;
};

// ParseUint takes no sign, so "-1" is read as the float -1 and then gives the bits of the signed
// -1, the same result as the integer -1. From 2^63 up the value is kept exactly, 1.5 * 2^63 being
// 3 * 2^62, and 1e30 stops at the maximum.
TEST(Uint64, BitPatternsTextsAndFloats) {
  const std::vector<Uint64Case> cases = {
      {nullptr, 0},
      {-1, 18446744073709551615u},
      {"0x10", 16},
      {"0XfF", 255},
      {"18446744073709551615", 18446744073709551615u},
      {"-1", 18446744073709551615u},  // through the float step
      {"+5", 5},                      // through the float step
      {"1.5", 1},
      {-1.5, 18446744073709551615u},
      {0x1p63, std::uint64_t{1} << 63},
      {0x1.8p63, (std::uint64_t{3} << 62)},
      {1e30, 18446744073709551615u},
      {kNaN, 0},
      {rt::Bytes{0xFF}, 255},
      {true, 1},
      {"abc", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(Uint64(c.in), c.want) << rt::Sprintf("%#v", c.in);
}

struct FloatCase {
  rt::Any in;
  double want;
};

// Out-of-range texts become infinities or zero, while syntax errors give 0. A bool gives 0 here,
// though Int64 makes true 1. The float 0.1f is widened as it is, so it is compared with its own
// double and not with 0.1. The eight bytes are little-endian and form 0x3FF0000000000000, which is
// 1.0.
TEST(Float64, TextsBytesAndBools) {
  const std::vector<FloatCase> cases = {
      {nullptr, 0},
      {"abc", 0},
      {"1e400", kInf},
      {"-1e400", -kInf},
      {"1e-400", 0},
      {"1.5", 1.5},
      {".5", 0.5},
      {"5.", 5},
      {"+2", 2},
      {" 2", 0},
      {"2 ", 0},
      {"inf", kInf},
      {"-Infinity", -kInf},
      {"0x1p-2", 0.25},
      {"0x1", 0},
      {"0x-1p0", 0},
      {"--1", 0},
      {"1_0", 0},
      {true, 0},
      {0.1f, static_cast<double>(0.1f)},
      {rt::Int(3), 3},
      {Status(4), 4},
      {rt::Bytes{0, 0, 0, 0, 0, 0, 0xF0, 0x3F}, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(Float64(c.in), c.want) << rt::Sprintf("%#v", c.in);
  // NaN is unequal to itself, so these cases cannot stand in the table.
  EXPECT_TRUE(std::isnan(Float64("NaN")));
  EXPECT_TRUE(std::isnan(Float64("nan")));
  EXPECT_EQ(Float64("+nan"), 0);
  EXPECT_EQ(Float64("nan(1)"), 0);
}

// Four little-endian bytes form 0x3F800000, which is 1.0f, and a fifth is ignored. The text "1e39"
// is a finite double but lies above the largest float, so narrowing gives infinity.
TEST(Float32, BytesAreFourAndTextIsNarrowed) {
  EXPECT_EQ(Float32(rt::Bytes{0x00, 0x00, 0x80, 0x3F}), 1.0f);
  EXPECT_EQ(Float32(rt::Bytes{0x00, 0x00, 0x80, 0x3F, 0x55}), 1.0f);
  EXPECT_EQ(Float32("0.1"), 0.1f);
  EXPECT_EQ(Float32(0.1), 0.1f);
  EXPECT_EQ(Float32("1e39"), std::numeric_limits<float>::infinity());
}

TEST(Bytes, TextsListsMapsAndPacking) {
  EXPECT_TRUE(Bytes(nullptr).IsNil());
  EXPECT_EQ(Bytes("ab"), rt::BytesOf("ab"));
  const rt::Bytes held{1, 2};
  // Equal data pointers show that the bytes are shared with the input and not copied.
  EXPECT_EQ(Bytes(held).data(), held.data());
  // Every element fits a byte, so each one becomes a single byte; in the next check the text "7"
  // is converted to a number first.
  EXPECT_EQ(Bytes(rt::Slice<rt::Int>{1, 2, 255}), (rt::Bytes{1, 2, 255}));
  EXPECT_EQ(Bytes(rt::New<rt::AnyList>(rt::AnyList{"7", 8})), (rt::Bytes{7, 8}));
  // An element beyond a byte packs the whole list: fixed-size elements
  // little-endian, others (Go's int has no fixed size) as their text.
  EXPECT_EQ(Bytes(rt::Slice<short>{1, 300}), (rt::Bytes{1, 0, 0x2C, 0x01}));
  EXPECT_EQ(Bytes(rt::Slice<rt::Int>{1, 300}), rt::BytesOf("[1 300]"));
  EXPECT_EQ(Bytes(rt::AnyMap{{"a", 1}}), rt::BytesOf(R"({"a":1})"));
  // A single integer is packed without its high zero bytes, so 300 takes two bytes and not eight.
  EXPECT_EQ(Bytes(rt::Int(300)), (rt::Bytes{0x2C, 0x01}));
  EXPECT_EQ(Bytes(true), (rt::Bytes{1}));
}

TEST(Runes, CodePointsWithReplacement) {
  // The two UTF-8 bytes of "é" make one code point, and the stray byte 0xFF becomes the
  // replacement character U+FFFD.
  EXPECT_EQ(Runes("aé\xff"), (rt::Slice<rt::Rune>{'a', 0xE9, 0xFFFD}));
  EXPECT_EQ(Runes(nullptr).Len(), 0u);
}

// A point needs digits on both sides and may occur once. Exponents, blanks and a plus sign are
// refused, yet a lone "-" passes.
TEST(IsNumeric, GoRules) {
  for (const char* s : {"0", "-", "-1.5", "12"}) EXPECT_TRUE(IsNumeric(s)) << s;
  for (const char* s : {"", "1e5", " 5", ".5", "5.", "1.2.3", "+1"}) EXPECT_FALSE(IsNumeric(s)) << s;
}

}  // namespace
}  // namespace yconv
