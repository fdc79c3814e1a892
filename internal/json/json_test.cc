/*
 * Checks the codec from outside: text is validated, decoded and written, and the results are
 * compared as exact bytes or exact error messages. The two round trips chain decoding and
 * encoding, so a change on either side shows up there. No test shares state with another.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "internal/json/json.h"
#include "internal/json/test_records.h"
#include "internal/rt/format.h"

namespace jsontest {
namespace {

TEST(Valid, OneValueWithWhiteSpaceAround) {
  // A lone surrogate escape and a raw 0xFF byte both count as valid: the scanner checks that an
  // escape is well formed and lets bytes from 0x80 up pass.
  const std::pair<std::string, bool> cases[] = {
      {"{}", true},          {" [1, 2.5e-3, \"x\", true, null] \n", true},
      {"\"\\ud83d\"", true}, {"\"\xff\"", true},
      {"", false},           {"1 2", false},
      {"[1,]", false},       {"{\"a\"}", false},
      {"nul", false},        {"\"\\q\"", false},
  };
  for (const auto& [json, want] : cases) EXPECT_EQ(json::Valid(rt::BytesOf(json)), want) << json;
}

TEST(MarshalIndent, OneElementPerLine) {
  rt::AnyMap m = rt::AnyMap::Make();
  // The comma in "x,y" and the colon in the key "d:" lie inside strings, so neither may cause a
  // line break or a space.
  m.Set("a", rt::AnyList{1, "x,y"});
  m.Set("b", rt::AnyMap::Make());
  m.Set("c", rt::AnyList::Make(0));
  m.Set("d:", rt::AnyMap{{"e", nullptr}});
  auto [b, err] = json::MarshalIndent(m, ">", "  ");
  ASSERT_FALSE(err);
  EXPECT_EQ(rt::ToString(b),
            "{\n"
            ">  \"a\": [\n"
            ">    1,\n"
            ">    \"x,y\"\n"
            ">  ],\n"
            ">  \"b\": {},\n"
            ">  \"c\": [],\n"
            ">  \"d:\": {\n"
            ">    \"e\": null\n"
            ">  }\n"
            ">}");
  EXPECT_EQ(rt::ToString(json::MarshalIndent(7, "", "\t").value), "7");
  EXPECT_EQ(json::MarshalIndent(rt::Func<void()>(), "", " ").err->Error(),
            "json.MarshalIndent failed: json: unsupported type: func()");
}

TEST(Number, ConvertsLikeStrconv) {
  const json::Number big("12345678901234567890");
  EXPECT_EQ(big.String(), "12345678901234567890");
  EXPECT_EQ(json::Number("-42").Int64().value, -42);
  // This value still fits 64 unsigned bits, so the error comes from the signed limit in
  // ParseInt64, not from overflow while reading digits.
  EXPECT_EQ(big.Int64().err->Error(), R"(strconv.ParseInt: parsing "12345678901234567890": value out of range)");
  EXPECT_EQ(json::Number("1.5").Int64().err->Error(), R"(strconv.ParseInt: parsing "1.5": invalid syntax)");
  EXPECT_EQ(json::Number("1.10").Float64().value, 1.1);
  EXPECT_EQ(big.Float64().value, 12345678901234567890.0);
  // Value and error come back together here: the infinity is usable even though err is set.
  auto [inf, err] = json::Number("1e400").Float64();
  EXPECT_TRUE(std::isinf(inf));
  EXPECT_EQ(err->Error(), R"(strconv.ParseFloat: parsing "1e400": value out of range)");
  EXPECT_EQ(json::Number("x").Float64().err->Error(), R"(strconv.ParseFloat: parsing "x": invalid syntax)");
  EXPECT_EQ(rt::TypeOf<json::Number>()->name, "json.Number");
}

TEST(RoundTrip, MixedDocumentKeepsItsText) {
  // Keys sorted, no white space: the form Marshal writes.
  const std::string doc =
      R"({"a":[1.10,-0,12345678901234567890,1e400,2E+3],"b":{"c":"tab\tquote\"slash\\ \u003c\u2028","d":[]},)"
      R"("e":null,"f":true,"g":false,"h":"\u00e9\ud83d\ude00","i":{}})";
  // Plain Unmarshal would not do: as a float64, 1.10 loses its last zero and 1e400 has no finite
  // value.
  rt::Any v;
  ASSERT_FALSE(json::UnmarshalUseNumber(rt::BytesOf(doc), &v));
  auto [b, err] = json::Marshal(v);
  ASSERT_FALSE(err);
  EXPECT_EQ(rt::ToString(b),
            R"({"a":[1.10,-0,12345678901234567890,1e400,2E+3],"b":{"c":"tab\tquote\"slash\\ \u003c\u2028","d":[]},)"
            R"("e":null,"f":true,"g":false,"h":")" "\xc3\xa9\xf0\x9f\x98\x80" R"(","i":{}})");

  User u{};
  u.Name = "<Ann>";
  // An empty list that is not nil must be written as [] and not null, or back.Tags would be nil
  // below.
  u.Tags = rt::Slice<std::string>::Make(0);
  u.Count = -5;
  auto [ub, uerr] = json::Marshal(u);
  ASSERT_FALSE(uerr);
  User back{};
  ASSERT_FALSE(json::Unmarshal(ub, &back));
  EXPECT_EQ(back.Name, "<Ann>");
  EXPECT_EQ(back.Count, -5);
  EXPECT_FALSE(back.Tags.IsNil());
  EXPECT_EQ(rt::ToString(json::Marshal(back).value), rt::ToString(ub));
}

TEST(RoundTrip, GoIntHoldsSixtyFourBits) {
  // 3000000000 is the smallest step past 32 signed bits tested here; the other two are the ends of
  // the int64 range.
  const std::int64_t values[] = {3000000000, std::numeric_limits<std::int64_t>::max(),
                                 std::numeric_limits<std::int64_t>::min()};
  for (std::int64_t v : values) {
    const std::string text = std::to_string(v);
    const rt::Any held = rt::Int(v);
    EXPECT_EQ(rt::Sprintf("%d %v %T", held, held, held), text + " " + text + " int");
    auto [b, err] = json::Marshal(held);
    ASSERT_FALSE(err);
    EXPECT_EQ(rt::ToString(b), text);
    rt::Int back = 0;
    ASSERT_FALSE(json::Unmarshal(b, &back)) << text;
    EXPECT_EQ(back, v);
    rt::AnyMap m;
    ASSERT_FALSE(json::UnmarshalUseNumber(rt::BytesOf("{\"n\":" + text + "}"), &m));
    const rt::Any number = m.Get("n");
    // Stops the test before the pointer is dereferenced on the next line.
    ASSERT_NE(number.As<json::Number>(), nullptr);
    auto [n, nerr] = number.As<json::Number>()->Int64();
    ASSERT_FALSE(nerr);
    EXPECT_EQ(n, v);
  }
}

}  // namespace
}  // namespace jsontest
