/*
 * Tests TOML reading and writing through the public functions. Decoding tests look at the types
 * and values in the map, or at its JSON text where the shape is enough. Several inputs aim at the
 * guard that rewrites text before toml++ parses it, and check that values survive the rewriting or
 * that the text is refused with its line. Encoding tests compare the exact text, and some decode
 * it again.
 */
#include "encoding/ytoml/ytoml.h"

#include <gtest/gtest.h>

#include "internal/json/json.h"
#include "internal/rt/format.h"
#include "internal/testutil/testutil.h"
#include "os/ytime/std_time.h"

namespace ytomltest {

// Errors come back as text behind "error: ", so one string comparison covers both outcomes.
std::string JsonOf(std::string_view toml) {
  auto [out, err] = ytoml::ToJson(rt::BytesOf(toml));
  return err ? "error: " + err->Error() : rt::ToString(out);
}

TEST(Decode, GivesMapsListsAndTypedScalars) {
  auto [m, err] = ytoml::Decode(rt::BytesOf(R"(
title = "x"
n = 7
f = 1.5
ok = true
when = 1979-05-27T07:32:00-08:00
day = 1979-05-27
[db]
ports = [8000, 8001]
[[servers]]
name = "a"
[[servers]]
name = "b"
)"));
  ASSERT_EQ(err, nullptr);
  // The types are checked here because JSON text does not tell an int64 from another integer type.
  EXPECT_EQ(rt::Sprintf("%T", m.Get("n")), "int64");
  EXPECT_EQ(rt::Sprintf("%T", m.Get("f")), "float64");
  const rt::Any when = m.Get("when");
  // 07:32 at -08:00 is 15:32 UTC, so a lost offset would make this number 28800 smaller.
  EXPECT_EQ(when.Get<ytime::StdTime>().Unix(), 296667120);
  EXPECT_EQ(m.Get("day"), rt::Any("1979-05-27"));
  auto [js, err2] = json::Marshal(m);
  ASSERT_EQ(err2, nullptr);
  EXPECT_EQ(rt::ToString(js),
            R"({"day":"1979-05-27","db":{"ports":[8000,8001]},"f":1.5,"n":7,"ok":true,)"
            R"("servers":[{"name":"a"},{"name":"b"}],"title":"x","when":"1979-05-27T07:32:00-08:00"})");
}

TEST(Decode, FailuresSayWhereAndWrap) {
  const std::string got = JsonOf("a = 1\na = 2\n");
  // Just our prefix and the line number are compared, as the words between them come from toml++.
  EXPECT_EQ(got.rfind("error: TOML decoding failed: ", 0), 0u) << got;
  EXPECT_NE(got.find("line 2"), std::string::npos) << got;
}

TEST(Decode, CharactersTheLibraryCannotTestForWhiteSpaceAreKeptOutOfItsWay) {
  // "é" and "τ" fall where the library's white-space test is undefined.
  auto [m, err] = ytoml::Decode(rt::BytesOf("a = \"caf\xC3\xA9\" # \xCF\x84\nb = \"\"\"x \\\n  \xC3\xA9\"\"\"\nc = '\xCF\x84'\n"));
  ASSERT_EQ(err, nullptr);
  EXPECT_EQ(m.Get("a"), rt::Any("caf\xC3\xA9"));
  // The backslash at the line end removes the line break and the two blanks after it, so "x " and
  // "é" meet. That is the place inside a string where the library tests for white space.
  EXPECT_EQ(m.Get("b"), rt::Any("x \xC3\xA9"));
  EXPECT_EQ(m.Get("c"), rt::Any("\xCF\x84"));
  // Literal strings keep their value when they reach the library as basic ones.
  auto [lit, lit_err] = ytoml::Decode(rt::BytesOf("a = 'x\\y\"\xCF\x84'\nb = '''\nl1\n\"\"\"\xCF\x84'''''\n"));
  ASSERT_EQ(lit_err, nullptr);
  // In a literal string the backslash and the quote are plain text, so the rewritten basic string
  // has to escape both.
  EXPECT_EQ(lit.Get("a"), rt::Any("x\\y\"\xCF\x84"));
  // Of the five closing quotes the first two are text and the last three end the string. The line
  // break right after the opening quotes is dropped, and the three double quotes inside are
  // escaped so that they do not end the rewritten string.
  EXPECT_EQ(lit.Get("b"), rt::Any("l1\n\"\"\"\xCF\x84''"));
  // A quote after an "=" inside a token, with no end: refused, not handed on.
  const std::string token = JsonOf(std::string("enhe= -05-2a\x01\0`p\0\x01`\x03='\xCF\x84\0", 25));
  // The length 25 is passed because the text holds NUL bytes, where a plain C string would stop.
  // The guard sees "=" before the quote and rewrites the literal without a closing quote, which
  // toml++ then rejects.
  EXPECT_EQ(token.rfind("error: TOML decoding failed: ", 0), 0u) << token;
  EXPECT_EQ(JsonOf("en = \xCF\x84itle\n"), "error: TOML decoding failed: U+03C4 at line 1 stands outside a string or comment");
  // The last character before the quotes is "e", after which no value can begin, so the guard
  // treats what follows as outside strings.
  EXPECT_EQ(JsonOf("t = 07:36:00he'''l\xCF\x81'''\n"),  // a quote inside a token opens no string
            "error: TOML decoding failed: U+03C1 at line 1 stands outside a string or comment");
  // The bad escape is on the second line to show that the guard counts lines.
  EXPECT_EQ(JsonOf("a = \"x\"\nb = \"\\\xC3\xA9\"\n"),
            "error: TOML decoding failed: invalid escape of a non-ASCII character at line 2");
}

TEST(Encode, WritesPlainKeysThenTablesIndented) {
  const rt::AnyMap m{
      {"title", "a \"q\"\n"},
      {"n", 3},
      {"f", 2.0},
      {"list", rt::AnyList{1, "two", rt::AnyMap{{"k", false}}}},
      {"skip", rt::Any()},
      {"odd key", 1},
      {"db", rt::AnyMap{{"port", 3306}, {"opts", rt::AnyMap{{"tls", true}}}}},
      {"servers", rt::AnyList{rt::AnyMap{{"name", "a"}}, rt::AnyMap{{"name", "b"}}}},
  };
  auto [out, err] = ytoml::Encode(m);
  ASSERT_EQ(err, nullptr);
  const std::string text = rt::ToString(out);
  // "list" stays on one line because its items are not all tables, while "servers" holds nothing
  // but tables and gets [[ ]] headers. "skip" is nil and leaves no trace, and the blank before
  // "odd key" forces quotes.
  EXPECT_EQ(text,
            "f = 2.0\n"
            "list = [1, \"two\", {k = false}]\n"
            "n = 3\n"
            "\"odd key\" = 1\n"
            "title = \"a \\\"q\\\"\\n\"\n"
            "\n[db]\n  port = 3306\n"
            "\n  [db.opts]\n    tls = true\n"
            "\n[[servers]]\n  name = \"a\"\n"
            "\n[[servers]]\n  name = \"b\"\n");
  // Reading the text back shows that indentation and quoting do not change the data; the float 2.0
  // appears as 2 in JSON.
  EXPECT_EQ(JsonOf(text),
            R"({"db":{"opts":{"tls":true},"port":3306},"f":2,"list":[1,"two",{"k":false}],"n":3,"odd key":1,)"
            R"("servers":[{"name":"a"},{"name":"b"}],"title":"a \"q\"\n"})");
}

TEST(Encode, RefusesWhatTomlCannotHold) {
  auto [out, err] = ytoml::Encode(rt::AnyList{1});
  EXPECT_EQ(testutil::ErrorText(err), "TOML encoding failed: the top level must be a map or record, not []interface {}");
  auto [out2, err2] = ytoml::Encode(rt::AnyMap{{"l", rt::AnyList{1, rt::Any()}}});
  // The message names the key that holds the list, added by WriteTable around the error from the
  // inline writer.
  EXPECT_EQ(testutil::ErrorText(err2), "TOML encoding failed: key \"l\": a list holds nil, which TOML cannot write");
}

TEST(Encode, TimesReadBackAsTimes) {
  // The half second and the one-hour zone (3600 seconds) test the fraction and the offset
  // together.
  const ytime::StdTime t = ytime::StdTime::Date(2024, 2, 29, 12, 30, 0, 500000000, ytime::FixedZone("", 3600));
  auto [out, err] = ytoml::Encode(rt::AnyMap{{"t", t}});
  ASSERT_EQ(err, nullptr);
  // The time is written without quotes; in quotes it would be read back as a string.
  EXPECT_EQ(rt::ToString(out), "t = 2024-02-29T12:30:00.5+01:00\n");
  auto [back, err2] = ytoml::Decode(out);
  ASSERT_EQ(err2, nullptr);
  const rt::Any got = back.Get("t");
  EXPECT_TRUE(got.Get<ytime::StdTime>().Equal(t));
}

}  // namespace ytomltest
