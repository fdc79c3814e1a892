/*
 * Runs the list conversions over tables of inputs and wanted lists. Check compares the %#v texts
 * of both sides, so a wrong element type, or nil in place of an empty list, fails as a wrong
 * number does. The inputs are picked to end in different steps of the conversion, and the
 * assertions outside the tables cover shared storage, number types and changes of width.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "internal/json/json.h"
#include "util/yconv/test_types.h"
#include "util/yconv/yconv.h"

namespace yconv {
namespace {

using rt::Int;
using yconvtest::Point;

// A record with the list method every member but Interfaces asks last.
struct Row {
  YX_RECORD(Row, "example.com/app/model");
  YX_FIELD(Cells, "", rt::AnyList);
  rt::AnyList Interfaces() const { return Cells; }
};

std::string Text(const rt::Any& list) { return rt::Sprintf("%#v", list); }

// Both sides are rt::Any, so one table can mix scalars, texts, lists and records.
struct ListCase {
  rt::Any in;
  rt::Any want;  // compared by its source-like text, which keeps element types and nil
};

// The lambdas passed here capture nothing, which lets them turn into a plain function pointer;
// they wrap the typed list in rt::Any for printing. The input is printed on failure to tell the
// rows apart.
void Check(const std::vector<ListCase>& cases, rt::Any (*convert)(const rt::Any&)) {
  for (const auto& c : cases) EXPECT_EQ(Text(convert(c.in)), Text(c.want)) << Text(c.in);
}

// The text [1,"a"] fails to decode as a whole and becomes one element, 0, but the same data as
// []byte keeps the 1 and leaves 0 for the misfit. The inner bytes {1, 2} are one element, read as
// 1 + 2 * 256 = 513.
TEST(Ints, ScalarsTextsJSONAndLists) {
  Check(
      {
          {nullptr, rt::Slice<Int>()},
          {5, rt::Slice<Int>{5}},
          {0, rt::Slice<Int>::Make(0)},
          {false, rt::Slice<Int>::Make(0)},
          {"", rt::Slice<Int>::Make(0)},
          {true, rt::Slice<Int>{1}},
          {rt::New<Int>(0), rt::Slice<Int>::Make(0)},
          {Point{}, rt::Slice<Int>::Make(0)},
          {"[1,2,3]", rt::Slice<Int>{1, 2, 3}},
          {R"([1,"a"])", rt::Slice<Int>{0}},
          {rt::BytesOf(R"([1,"a"])"), rt::Slice<Int>{1, 0}},
          {rt::BytesOf("5"), rt::Slice<Int>{53}},
          {"5", rt::Slice<Int>{5}},
          {"null", rt::Slice<Int>()},
          {rt::Strings{"1", "x", "3"}, rt::Slice<Int>{1, 0, 3}},
          {rt::Slice<bool>{true, false}, rt::Slice<Int>{1, 0}},
          {rt::Slice<rt::Bytes>{rt::Bytes{1, 2}}, rt::Slice<Int>{513}},
          {rt::Slice<Int>(), rt::Slice<Int>::Make(0)},
          {std::array<std::int8_t, 2>{7, 8}, rt::Slice<Int>{7, 8}},
          {rt::New<rt::Slice<std::int16_t>>(rt::Slice<std::int16_t>{4}), rt::Slice<Int>{4}},
          {Row{rt::AnyList{"9", 2.5}}, rt::Slice<Int>{9, 2}},
      },
      [](const rt::Any& v) { return rt::Any(Ints(v)); });
}

// The order of the steps matters: the write through out changes in, so the Int32s check that
// follows sees {7, 2}.
TEST(Ints, OwnListIsReturnedItself) {
  const rt::Slice<Int> in{1, 2};
  rt::Slice<Int> out = Ints(in);
  out[0] = 7;
  EXPECT_EQ(in[0], 7);
  EXPECT_EQ(Text(Int32s(in)), Text(rt::Slice<rt::Int32>{7, 2}));
  EXPECT_EQ(Text(Int64s("[3]")), Text(rt::Slice<std::int64_t>{3}));
}

// A JSON list of numbers does not decode into texts, so "[1,2]" stays one element. The number 0 is
// a zero value and gives an empty list, while the text "0" is not and is kept.
TEST(Strings, TextsBytesAndNumbers) {
  Check(
      {
          {nullptr, rt::Strings()},
          {"[1,2]", rt::Strings{"[1,2]"}},
          {R"(["a","b"])", rt::Strings{"a", "b"}},
          {rt::BytesOf("ab"), rt::Strings{"97", "98"}},
          {0, rt::Strings::Make(0)},
          {"0", rt::Strings{"0"}},
          {rt::AnyList{1, "x", nullptr, 1.5}, rt::Strings{"1", "x", "", "1.5"}},
          {rt::Slice<bool>{true}, rt::Strings{"true"}},
      },
      [](const rt::Any& v) { return rt::Any(Strings(v)); });
}

// Zero values stay as elements here, unlike in the other members, and a JSON object is no list, so
// its text is wrapped whole.
TEST(Interfaces, NumbersStayNumberTextsAndValuesAreKept) {
  const rt::AnyList numbers = Interfaces("[1,2]");
  ASSERT_EQ(numbers.Len(), 2u);
  // Elements decoded from JSON keep their number text and do not turn into doubles.
  EXPECT_EQ(numbers[0].type(), rt::TypeOf<json::Number>());
  EXPECT_EQ(String(numbers[1]), "2");
  Check(
      {
          {"null", rt::AnyList()},
          {R"({"a":1})", rt::AnyList{R"({"a":1})"}},
          {0, rt::AnyList{0}},
          {"", rt::AnyList{""}},
          {rt::BytesOf("ab"), rt::AnyList{std::uint8_t{'a'}, std::uint8_t{'b'}}},
          {rt::Slice<Int>{1}, rt::AnyList{1}},
          {Row{rt::AnyList{"x"}}, rt::AnyList{"x"}},
      },
      [](const rt::Any& v) { return rt::Any(Interfaces(v)); });
}

// Float64 has no case for bool: true goes through its text, which does not parse as a number, and
// so gives 0.
TEST(Float64s, TextIsNeverJSONButBytesAre) {
  Check(
      {
          {"[1.5,2]", rt::Slice<double>{0}},
          {rt::BytesOf("[1.5,2]"), rt::Slice<double>{1.5, 2}},
          {"", rt::Slice<double>::Make(0)},
          {"2.5", rt::Slice<double>{2.5}},
          {rt::Slice<bool>{true, false}, rt::Slice<double>{0, 0}},
          {rt::Slice<float>{0.5f}, rt::Slice<double>{0.5}},
      },
      [](const rt::Any& v) { return rt::Any(Float64s(v)); });
  // The double 0.1 is narrowed element by element, so it must match the float literal.
  EXPECT_EQ(Text(Float32s(rt::Slice<double>{0.1})), Text(rt::Slice<float>{0.1f}));
}

// "1.5" is numeric but no integer, so it passes through the float step and is cut to 1; "abc"
// reaches the last step and counts as 0.
TEST(Uints, TrimmedNumericTextIsOneNumber) {
  Check(
      {
          {" 7 ", rt::Slice<rt::Uint>{7}},
          {"1.5", rt::Slice<rt::Uint>{1}},
          {" [1,2] ", rt::Slice<rt::Uint>{1, 2}},
          {"abc", rt::Slice<rt::Uint>{0}},
          {"  ", rt::Slice<rt::Uint>::Make(0)},
          {rt::Slice<Int>{1, 2}, rt::Slice<rt::Uint>{1, 2}},
          {"[-1]", rt::Slice<rt::Uint>{0}},
      },
      [](const rt::Any& v) { return rt::Any(Uints(v)); });
  EXPECT_EQ(Text(Uint32s("8")), Text(rt::Slice<rt::Uint32>{8}));
  // The wrap-around of a negative element is expected, not clamped to 0.
  EXPECT_EQ(Text(Uint64s(rt::Slice<Int>{-1})), Text(rt::Slice<std::uint64_t>{18446744073709551615u}));
}

}  // namespace
}  // namespace yconv
