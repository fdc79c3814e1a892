/*
 * Pins the text the INI reader and writer exchange: decoding is compared through its JSON form,
 * encoding as exact text, and a round trip feeds written text back to the reader.
 */
#include "encoding/yini/yini.h"

#include <gtest/gtest.h>

#include "internal/json/json.h"
#include "internal/rt/format.h"
#include "internal/testutil/testutil.h"

namespace yinitest {

// Folds a failure into the returned text, so a case that does not decode shows its error in the
// comparison.
std::string JsonOf(std::string_view ini) {
  auto [out, err] = yini::ToJson(rt::BytesOf(ini));
  return err ? "error: " + err->Error() : rt::ToString(out);
}

TEST(Decode, ReadsSectionsKeysAndComments) {
  struct Case {
    std::string_view ini, json;
  };
  // Brackets count anywhere in a line. In "k = a]b[c" the "]" comes first, so the line is a plain
  // key; "k = v [x]" opens section x and is then stored in it as k, which leaves s without keys.
  const Case cases[] = {
      {"[s]\nk = v", R"({"s":{"k":"v"}})"},                       // last line without a line feed
      {"top=1\n[s]\r\n a = b = c \r\n", R"({"s":{"a":"b = c"}})"},  // lines before the first section dropped
      {"[s]\n; x = 1\n# y = 2\nz = 3\n", R"({"s":{"z":"3"}})"},
      {"[s]\n[]\nk=1\n", R"({"s":{"k":"1"}})"},                    // [] opens no section
      {"[a]\nx=1\n[b]\ny=2\n[a]\nz=3\n", R"({"a":{"z":"3"},"b":{"y":"2"}})"},
      {"[a]\nx=1\n[a]\ny=2\n", R"({"a":{"x":"1","y":"2"}})"},      // the same section goes on
      {"[s]\nk = a]b[c\n", R"({"s":{"k":"a]b[c"}})"},
      {"[s]\nk = v [x]\n", R"({"x":{"k":"v [x]"}})"},  // a section without keys does not appear
      {"[empty]\n", "{}"},
  };
  for (const Case& c : cases) EXPECT_EQ(JsonOf(c.ini), c.json) << c.ini;
}

TEST(Decode, TextWithoutASectionFails) {
  auto [m, err] = yini::Decode(rt::BytesOf("k = v\n"));
  EXPECT_EQ(testutil::ErrorText(err), "failed to parse INI file, section not found");
}

TEST(Encode, WritesScalarsFirstThenSectionsInByteOrder) {
  // The keys are given out of order, so the expected text proves the sorting; the list prints in
  // its default form, [1 a].
  const rt::AnyMap m{{"b", rt::AnyMap{{"y", 2}, {"x", rt::AnyList{1, "a"}}}}, {"z", true}, {"a", 1.5},
                     {"c", rt::AnyMap{{"k", "v"}}}};
  auto [out, err] = yini::Encode(m);
  ASSERT_EQ(err, nullptr);
  EXPECT_EQ(rt::ToString(out), "a=1.5\nz=true\n[b]\nx=[1 a]\ny=2\n[c]\nk=v\n");
}

TEST(Encode, SectionsReadBack) {
  // The port goes in as the number 3306 and comes back as the text "3306".
  const rt::AnyMap m{{"db", rt::AnyMap{{"host", "127.0.0.1"}, {"port", 3306}}}, {"log", rt::AnyMap{{"level", "all"}}}};
  auto [out, err] = yini::Encode(m);
  ASSERT_EQ(err, nullptr);
  EXPECT_EQ(JsonOf(rt::ToString(out)), R"({"db":{"host":"127.0.0.1","port":"3306"},"log":{"level":"all"}})");
  auto [empty, err2] = yini::Encode(rt::AnyMap::Make());
  EXPECT_EQ(err2, nullptr);
  EXPECT_TRUE(empty.Empty());
}

}  // namespace yinitest
