/*
 * Checks XML read into JSON and maps written as XML, comparing whole strings. JsonOf folds a
 * result and its error into one text, so good and bad input can be tested alike. The indent test
 * joins both directions by reading back what it wrote.
 */
#include "encoding/yxml/yxml.h"

#include <gtest/gtest.h>

#include "internal/rt/format.h"
#include "internal/testutil/testutil.h"

namespace yxmltest {

std::string JsonOf(std::string_view xml) {
  auto [out, err] = yxml::ToJson(rt::BytesOf(xml));
  return err ? "error: " + err->Error() : rt::ToString(out);
}

TEST(ToJson, ElementsAttributesTextAndRepeatedChildren) {
  struct Case {
    std::string_view xml, json;
  };
  const Case cases[] = {
      {"<doc a=\"1\"><b>x</b><b> y\n</b><c/></doc>", R"({"doc":{"-a":"1","b":["x","y"],"c":""}})"},
      {"<?xml version=\"1.0\"?>\n<r><n>5</n></r>", R"({"r":{"n":"5"}})"},
      {"<r k=\"v\">\t text \r\n</r>", R"({"r":{"#text":"text","-k":"v"}})"},
      {"<r><![CDATA[<raw>]]></r>", R"({"r":"\u003craw\u003e"})"},
      {"<r>a &amp; &#x4E2D;<!-- c --></r>", R"({"r":"a \u0026 中"})"},
  };
  for (const Case& c : cases) EXPECT_EQ(JsonOf(c.xml), c.json) << c.xml;
}

TEST(ToJson, ConvertsTheDeclaredEncodingFirst) {
  EXPECT_EQ(JsonOf("<?xml version=\"1.0\" encoding=\"gbk\"?><r>\xD6\xD0\xCE\xC4</r>"), R"({"r":"中文"})");
  EXPECT_EQ(JsonOf("<?xml version='1.0' encoding='GB2312'?><r>\xD6\xD0</r>"), R"({"r":"中"})");
  // The name appears in capitals because the reader upper-cases the declared encoding before
  // converting.
  EXPECT_EQ(JsonOf("<?xml version=\"1.0\" encoding=\"x-nope\"?><r/>"), "error: unsupported srcCharset \"X-NOPE\"");
}

TEST(ToJson, RefusesBrokenAndTooDeepDocuments) {
  const std::string broken = JsonOf("<a><b></a>");
  // Only the start is compared, as the parser's own message and an offset follow it.
  EXPECT_EQ(broken.rfind("error: xml decoding failed: ", 0), 0u) << broken;
  std::string deep;
  // One level more than the reader's limit of 10000, so the innermost element is the one refused.
  for (int i = 0; i < 10001; ++i) deep += "<a>";
  for (int i = 0; i < 10001; ++i) deep += "</a>";
  EXPECT_EQ(JsonOf(deep), "error: xml decoding failed: elements nest deeper than 10000 levels");
  // Entities of a document type are not expanded.
  const std::string entity = JsonOf("<!DOCTYPE r [<!ENTITY e SYSTEM \"/etc/passwd\">]><r>&e;</r>");
  // This text would show up if the entity had been replaced by the content of the file it names.
  EXPECT_EQ(entity.find("root:"), std::string::npos) << entity;
}

TEST(Encode, ChoosesTheRootAndWritesAttributesTextAndLists) {
  struct Case {
    rt::AnyMap m;
    std::string_view root, xml;
  };
  // The list l is wrapped in doc because its items are not maps. The attributes given as z, a come
  // out as a, z, and an element with attributes alone takes the short form.
  const Case cases[] = {
      {rt::AnyMap{{"root", rt::AnyMap{{"a", 1}}}}, "", "<root><a>1</a></root>"},
      {rt::AnyMap{{"a", 1}, {"b", 2}}, "", "<doc><a>1</a><b>2</b></doc>"},
      {rt::AnyMap{{"a", 1}}, "x", "<x><a>1</a></x>"},
      {rt::AnyMap{{"l", rt::AnyList{1, 2}}}, "", "<doc><l>1</l><l>2</l></doc>"},
      {rt::AnyMap{{"e", rt::AnyMap{{"-z", "2"}, {"-a", "<&\""}}}}, "", "<e a=\"&lt;&amp;&quot;\" z=\"2\"/>"},
      {rt::AnyMap{{"e", rt::AnyMap{{"-id", 7}, {"#text", "t"}, {"c", "x"}}}}, "", "<e id=\"7\">t<c>x</c></e>"},
  };
  for (const Case& c : cases) {
    auto [out, err] = yxml::Encode(c.m, c.root);
    EXPECT_EQ(err, nullptr);
    EXPECT_EQ(rt::ToString(out), c.xml);
  }
}

TEST(Encode, IndentsWithTabsAndReadsBack) {
  const rt::AnyMap m{{"cfg", rt::AnyMap{{"-v", "1"}, {"db", rt::AnyMap{{"host", "h"}, {"port", 1}}}, {"n", "x"}}}};
  auto [out, err] = yxml::EncodeWithIndent(m);
  ASSERT_EQ(err, nullptr);
  EXPECT_EQ(rt::ToString(out), "<cfg v=\"1\">\n\t<db>\n\t\t<host>h</host>\n\t\t<port>1</port>\n\t</db>\n\t<n>x</n>\n</cfg>");
  // The number 1 comes back as the text "1", since XML values are read as text.
  EXPECT_EQ(JsonOf(rt::ToString(out)), R"({"cfg":{"-v":"1","db":{"host":"h","port":"1"},"n":"x"}})");
}

TEST(Encode, RefusesKeysThatAreNoXmlNames) {
  // Two keys bring in the doc root, so the bad name is met among its children; sorted first, it
  // fails before c is written.
  auto [out, err] = yxml::Encode(rt::AnyMap{{"a b", 1}, {"c", 2}});
  EXPECT_EQ(testutil::ErrorText(err), "xml encoding failed: \"a b\" is no XML name");
}

}  // namespace yxmltest
