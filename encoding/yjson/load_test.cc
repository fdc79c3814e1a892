/*
 * Checks how text becomes a document and how documents are written: the order in which formats are
 * recognised, type names and their errors, byte-order marks, number kinds, round trips through the
 * writers, and very deep input. Most results are compared as JSON text; where that would hide a
 * difference, the tests print the stored Go-style type or the full value.
 */
#include <gtest/gtest.h>

#include "encoding/yjson/loading.h"
#include "encoding/yjson/yjson.h"
#include "internal/rt/format.h"
#include "internal/testutil/temp_folder.h"
#include "internal/testutil/testutil.h"

namespace yjsontest {

TEST(Sniff, NamesTheFormatInOrder) {
  struct Case {
    std::string_view text, type;
  };
  // Several texts fit more than one format, and the order decides. A plain section with "k = v"
  // counts as toml; a leading ";" comment or the dotted key x.k makes it ini; a ";" comment
  // without a section makes it properties. Triple quotes give toml even though the first line
  // looks like YAML.
  const Case cases[] = {
      {R"({"a":1})", "json"},
      {"<a>1</a>", "xml"},
      {"a: 1", "yaml"},
      {"a = 1", "toml"},
      {"[s]\nk = v", "toml"},
      {"; comment\n[s]\nk = v", "ini"},
      {"[s]\nx.k = v", "ini"},
      {"a: \"x\"\nb = \"\"\"\nmulti\n\"\"\"", "toml"},
      {"; c\nk = v", "properties"},
      {"just words", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(yjson::detail::SniffType(c.text), c.type) << c.text;
}

TEST(Sniff, StaysLinearOnLargeInput) {
  // A backtracking engine takes exponential time on these; RE2 does not.
  std::string text(1 << 20, ' ');
  // The letter after 1,048,576 spaces keeps the text from being blank while still matching no
  // format.
  text += "x";
  EXPECT_EQ(yjson::detail::SniffType(text), "");
}

// Shows the stored type, which JSON output hides because 1 looks the same as a number text and as
// a float. The pattern must exist, as the result of Get is used without a check.
std::string TypesOf(const yjson::JsonPtr& j, std::string_view pattern) {
  const rt::Any v = j->Get(pattern)->Val();
  return rt::Sprintf("%T", v);
}

// For cases that need a real file: what Write returns is given to Load as the path.
class LoadFile : public testutil::TempFolder {};

TEST_F(LoadFile, ContentKeepsNumbersAsTextAndFilesAsFloats) {
  auto [content, err] = yjson::LoadContent(R"({"a":1})");
  ASSERT_EQ(err, nullptr);
  EXPECT_EQ(TypesOf(content, "a"), "json.Number");

  // Load does not turn StrNumber on as the content loaders do, so the same text gives a float64.
  auto [file, err2] = yjson::Load(Write("c.json", R"({"a":1})"));
  ASSERT_EQ(err2, nullptr);
  EXPECT_EQ(TypesOf(file, "a"), "float64");

  // Load hands the file's bytes on with the mark in place and the JSON reader refuses them; the
  // content loaders cut the mark first.
  auto [none, err3] = yjson::Load(Write("bom.json", "\xEF\xBB\xBF{\"a\":1}"));
  EXPECT_NE(err3, nullptr);
  auto [with_bom, err4] = yjson::LoadContent("\xEF\xBB\xBF{\"a\":1}");
  ASSERT_EQ(err4, nullptr);
  EXPECT_EQ(with_bom->MustToJsonString(), R"({"a":1})");
  auto [typed_bom, err5] = yjson::LoadContentType("json", "\xEF\xBB\xBF[1]");
  ASSERT_EQ(err5, nullptr);
  EXPECT_EQ(typed_bom->MustToJsonString(), "[1]");
}

TEST(Load, TypesByNameAndTheirFailures) {
  // Type names are compared with their case, so "YAML" is refused.
  auto [upper, err] = yjson::LoadContentType("YAML", "a: 1");
  EXPECT_EQ(testutil::ErrorText(err), "unsupported type \"YAML\" for loading");
  // A leading blank and dot are cut from the name before it is compared.
  auto [dotted, err2] = yjson::LoadContentType(" .yaml", "a: 1");
  ASSERT_EQ(err2, nullptr);
  EXPECT_EQ(dotted->MustToJsonString(), R"({"a":1})");
  // Valid JSON that is only a string is still refused as a document.
  auto [text, err3] = yjson::LoadContent(R"("only text")");
  EXPECT_EQ(testutil::ErrorText(err3), "json decoding failed for content: \"only text\"");
  // The decoder stops after the first value, so the text behind it is not looked at.
  auto [first, err4] = yjson::LoadContentType("json", "[1] trailing");
  ASSERT_EQ(err4, nullptr);
  EXPECT_EQ(first->MustToJsonString(), "[1]");
  auto [unknown, err5] = yjson::LoadContent("just words");
  EXPECT_EQ(testutil::ErrorText(err5), "unsupported type \"\" for loading");
  // Empty content succeeds with a nil document, although sniffing it could name no type.
  auto [empty, err6] = yjson::LoadContent("");
  ASSERT_EQ(err6, nullptr);
  EXPECT_TRUE(empty->IsNil());
  EXPECT_TRUE(yjson::IsValidDataType(".yml"));
  EXPECT_FALSE(yjson::IsValidDataType(""));
}

// One document through every format: what each writer writes, its reader
// reads back; INI, properties and XML hold only text.
TEST(Formats, WhatEachWriterWritesItsReaderReadsBack) {
  const yjson::JsonPtr doc = yjson::New(rt::AnyMap{
      {"app", rt::AnyMap{{"name", "yx"}, {"port", 8000}, {"debug", true}, {"ratio", 0.5}, {"empty", ""}}},
  });
  const std::string typed = R"({"app":{"debug":true,"empty":"","name":"yx","port":8000,"ratio":0.5}})";
  // Differs from the typed form only in that true, 8000 and 0.5 come back as text.
  const std::string text = R"({"app":{"debug":"true","empty":"","name":"yx","port":"8000","ratio":"0.5"}})";
  struct Case {
    std::string_view type;
    // Holds the whole result, so a writer's failure is reported in the loop under its format's
    // name.
    rt::Result<std::string> out;
    std::string json;
  };
  const Case cases[] = {
      {"json", doc->ToJsonString(), typed}, {"yaml", doc->ToYamlString(), typed},
      {"toml", doc->ToTomlString(), typed}, {"xml", doc->ToXmlString(), text},
      {"ini", doc->ToIniString(), text},    {"properties", doc->ToPropertiesString(), text},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(c.out.err, nullptr) << c.type;
    auto [back, err] = yjson::LoadContentType(c.type, c.out.value);
    ASSERT_EQ(err, nullptr) << c.type << ": " << c.out.value;
    EXPECT_EQ(back->MustToJsonString(), c.json) << c.type << ": " << c.out.value;
  }
}

TEST(Formats, ListsAndNestingReadBackWhereTheFormatHasThem) {
  const yjson::JsonPtr doc = yjson::New(rt::AnyMap{{"a", rt::AnyMap{{"b", rt::AnyList{"x", "y"}}, {"c", rt::AnyMap{{"d", "z"}}}}}});
  const std::string want = R"({"a":{"b":["x","y"],"c":{"d":"z"}}})";
  // INI is left out because its writer prints a nested list as flat text, here [x y]. XML goes
  // through the indented form, which also shows that the added white space does not read back as
  // content.
  const std::pair<std::string_view, rt::Result<std::string>> cases[] = {
      {"json", doc->ToJsonString()}, {"yaml", doc->ToYamlString()}, {"toml", doc->ToTomlString()},
      {"xml", doc->ToXmlIndentString()}};
  for (const auto& [type, out] : cases) {
    ASSERT_EQ(out.err, nullptr) << type;
    auto [back, err] = yjson::LoadContentType(type, out.value);
    ASSERT_EQ(err, nullptr) << type << ": " << out.value;
    EXPECT_EQ(back->MustToJsonString(), want) << type;
  }
}

TEST(Output, JsonIndentAndTheHooks) {
  EXPECT_EQ(yjson::New(rt::AnyMap{{"a", 1}})->MustToJsonIndentString(), "{\n\t\"a\": 1\n}");
  yjson::Json j;
  ASSERT_EQ(j.UnmarshalJSON(rt::BytesOf(R"({"n":1.50})")), nullptr);
  // The trailing zero shows that the number was kept as text; a float would print 1.5.
  EXPECT_EQ(j.String(), R"({"n":1.50})");
  EXPECT_NE(j.UnmarshalJSON(rt::BytesOf("{broken")), nullptr);
  // The failed load before this must leave the earlier document in place.
  EXPECT_EQ(j.String(), R"({"n":1.50})");
  EXPECT_TRUE(yjson::Valid(R"([1, 2])"));
  EXPECT_FALSE(yjson::Valid("[1,"));
}

}  // namespace yjsontest

namespace yjsontest {

// The readers of text-only formats give their maps to the document as they
// are: the tree must be the one their JSON text would decode to.
TEST(Formats, TextFormatsSkipTheJsonTextWithoutChangingTheTree) {
  struct Case {
    std::string_view type, text;
  };
  // The texts cover attributes, repeated and empty elements, empty values and keys that differ in
  // case.
  const Case cases[] = {
      {"xml", "<r a=\"1\"><b>x</b><b>y</b><c><d>2</d></c><e/></r>"},
      {"ini", "[s]\nk = 1\nv = two\n[t]\nx=\n"},
      {"properties", "a.b = 1\nA.c = x\nd = \n"},
  };
  for (const Case& c : cases) {
    auto [direct, err] = yjson::LoadContentType(c.type, c.text);
    ASSERT_EQ(err, nullptr) << c.type;
    // The same text the long way: its JSON text, decoded as a document is.
    auto [text, err2] = yjson::New(direct->Interface())->ToJson();
    ASSERT_EQ(err2, nullptr);
    auto [long_way, err3] = yjson::LoadContentType("json", text);
    ASSERT_EQ(err3, nullptr);
    // Comparing with %#v includes the types, so a number in place of a text would show even where
    // the printed value is equal.
    EXPECT_EQ(rt::Sprintf("%#v", direct->Interface()), rt::Sprintf("%#v", long_way->Interface())) << c.type;
  }
}

}  // namespace yjsontest

namespace yjsontest {

TEST(Formats, DeepInputFailsWithoutExhaustingTheStack) {
  // That is 524,288 opening and as many closing brackets. The XML case uses n / 6 = 87,381 opening
  // tags, about 256 KB.
  const std::size_t n = 1 << 19;  // 1 MB of brackets
  const std::string open(n, '['), close(n, ']');
  std::string xml;
  for (std::size_t i = 0; i < n / 6; ++i) xml += "<a>";
  const std::pair<std::string_view, std::string> cases[] = {
      {"json", open + close}, {"yaml", "a: " + open + close}, {"toml", "a = " + open + close}, {"xml", xml}};
  for (const auto& [type, text] : cases) {
    auto [j, err] = yjson::LoadContentType(type, text);
    // An error is the wanted outcome: the reader has to give up at some depth instead of following
    // every level.
    EXPECT_NE(err, nullptr) << type;
  }
}

}  // namespace yjsontest
