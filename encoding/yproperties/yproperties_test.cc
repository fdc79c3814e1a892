/*
 * Checks the properties conversions from outside, through the public functions. Decoding is judged
 * by the JSON text of the resulting map, which shows nesting, key case and value type in one
 * string. The encoding tests compare or re-read the written text, so that writer and reader are
 * held to the same escapes.
 */
#include "encoding/yproperties/yproperties.h"

#include <gtest/gtest.h>

#include "internal/rt/format.h"
#include "internal/testutil/testutil.h"

namespace ypropertiestest {

// Success and failure both come back as one string, so a case that should decode but fails shows
// its error text in the comparison.
std::string JsonOf(std::string_view text) {
  auto [out, err] = yproperties::ToJson(rt::BytesOf(text));
  return err ? "error: " + err->Error() : rt::ToString(out);
}

TEST(Decode, NestsKeysAtTheirDotsAndLowersTheLastPart) {
  struct Case {
    std::string_view text, json;
  };
  const Case cases[] = {
      {"Server.Port = 80\n", R"({"Server":{"port":"80"}})"},
      {"a=1\na.b=2\n", R"({"a":{"b":"2"}})"},                 // a text in the way becomes a map
      {"a.b=2\na=1\n", R"({"a":"1"})"},
      {"k=1\nk=2\n", R"({"k":"2"})"},
      {"# c\n! c\n  k : v  \n", R"({"k":"v  "})"},             // comments; ":" separates; leading blanks go
      {"key value\n", R"({"key":"value"})"},                   // a blank separates
      {"long = one \\\n    two\\\\\n", R"({"long":"one two\\"})"},  // continuation; an even count of backslashes ends
      {"a\\ b\\=c = x\\ty\\u00e9\\uD83D\\uDE00\r\nz=\\q", R"({"a b=c":"x\tyé😀","z":"q"})"},
      {"empty=\n", R"({"empty":""})"},
  };
  for (const Case& c : cases) EXPECT_EQ(JsonOf(c.text), c.json) << c.text;
}

TEST(Decode, AMalformedEscapeFails) {
  // Two hex digits follow the "u" where four are needed. The message quotes the value with %q,
  // which doubles its backslash.
  EXPECT_EQ(JsonOf("k=\\u12"), "error: load properties data failed: malformed \\uxxxx escape in \"\\\\u12\"");
}

TEST(Encode, FlattensSortsAndEscapes) {
  const rt::AnyMap m{{"A", rt::AnyMap{{"B", 1}}},
                     {"n", rt::Map<rt::Int, rt::Any>{{rt::Int(2), "two"}}},
                     {"s", " lead\tand=trail "}};
  auto [out, err] = yproperties::Encode(m);
  ASSERT_EQ(err, nullptr);
  // The integer key 2 becomes a path part. Of the blanks in the last value just the leading one is
  // escaped, because the reader strips blanks after the separator but keeps trailing ones.
  EXPECT_EQ(rt::ToString(out), "a.b = 1\nn.2 = two\ns = \\ lead\\tand=trail \n");
  EXPECT_EQ(JsonOf(rt::ToString(out)), R"({"a":{"b":"1"},"n":{"2":"two"},"s":" lead\tand=trail "})");
}

TEST(Encode, KeysWithSeparatorsReadBack) {
  // The key has no dot and no capitals, since either would come back changed.
  const rt::AnyMap m{{"a b:c=d#!\\", "v\nw"}};
  auto [out, err] = yproperties::Encode(m);
  ASSERT_EQ(err, nullptr);
  EXPECT_EQ(JsonOf(rt::ToString(out)), R"({"a b:c=d#!\\":"v\nw"})");
}

}  // namespace ypropertiestest
