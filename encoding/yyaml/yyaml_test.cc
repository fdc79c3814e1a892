/*
 * Checks YAML reading and writing through the package's public functions, comparing the results as
 * text. Decoded documents are looked at either whole, as JSON, or through the runtime type and
 * value of one key, and a failed call becomes an "error: " string, so a single comparison covers
 * both outcomes. The encoding tests pin exact output, decode it again, or do both, to show that
 * text stays text.
 */
#include "encoding/yyaml/yyaml.h"

#include <gtest/gtest.h>

#include "internal/rt/format.h"
#include "internal/testutil/testutil.h"

namespace yyamltest {

std::string JsonOf(std::string_view yaml) {
  auto [out, err] = yyaml::ToJson(rt::BytesOf(yaml));
  return err ? "error: " + err->Error() : rt::ToString(out);
}

// Only the key "v" is read, so a case's document must use it. Printing %T before %v tells apart
// values that look alike, such as int 1 and string 1.
std::string TypesOf(std::string_view yaml) {
  auto [m, err] = yyaml::Decode(rt::BytesOf(yaml));
  if (err) return "error: " + err->Error();
  const rt::Any v = m.Get("v");
  return rt::Sprintf("%T %v", v, v);
}

TEST(Decode, PlainScalarsByTheCoreSchema) {
  struct Case {
    std::string_view yaml, want;
  };
  // The octal form takes no sign: 0o17 is 1 * 8 + 7 = 15, while -0o17 stays text.
  // 18446744073709551615 is 2^64 - 1, too wide for int but not for uint64, and 1e400 lies beyond
  // the range of a double and reads as infinity. Quotes or a !!str tag keep a scalar text whatever
  // it looks like.
  const Case cases[] = {
      {"v: 12", "int 12"},
      {"v: -0o17", "string -0o17"},
      {"v: 0o17", "int 15"},
      {"v: 0x1F", "int 31"},
      {"v: 18446744073709551615", "uint64 18446744073709551615"},
      {"v: 1e400", "float64 +Inf"},
      {"v: 1.5", "float64 1.5"},
      {"v: .inf", "float64 +Inf"},
      {"v: true", "bool true"},
      {"v: yes", "string yes"},
      {"v: ~", "<nil> <nil>"},
      {"v:", "<nil> <nil>"},
      {"v: '1'", "string 1"},
      {"v: \"true\"", "string true"},
      {"v: !!str 7", "string 7"},
      {"v: 2001-12-14", "string 2001-12-14"},
  };
  for (const Case& c : cases) EXPECT_EQ(TypesOf(c.yaml), c.want) << c.yaml;
}

TEST(Decode, NestedMapsHaveTextKeysAndAliasesResolve) {
  EXPECT_EQ(JsonOf("base: &b {x: 1}\nuse: *b\n1: [a, {2: c}]\n"),
            R"({"1":["a",{"2":"c"}],"base":{"x":1},"use":{"x":1}})");
  EXPECT_EQ(JsonOf(""), "{}");
  EXPECT_EQ(JsonOf("- a\n"), "error: YAML decoding failed: the top value is not a mapping");
  // Just the beginning is pinned, as the rest of the message depends on the parse failure; rfind
  // with position 0 matches at the start or not at all.
  const std::string bad = JsonOf("a: [1, 2\n");
  EXPECT_EQ(bad.rfind("error: YAML decoding failed: ", 0), 0u) << bad;
}

TEST(Decode, AliasesThatHoldThemselvesOrUnfoldWithoutEndFail) {
  // The anchor b is already known while its own mapping is being read, so x refers to the mapping
  // around it, and following it would not end.
  EXPECT_EQ(JsonOf("base: &b\n  x: *b\n"), "error: YAML decoding failed: an alias refers to a node that holds it");
  // List a holds 10 scalars and the nine lists b to j each name the one before ten times, so j
  // stands for 10^10 scalars though the text is under a kilobyte. Decoding has to stop by counting
  // unfolded values, not by the size of the input.
  std::string laughs = "a: &a [x, x, x, x, x, x, x, x, x, x]\n";
  for (char c = 'b'; c <= 'j'; ++c) {
    laughs += std::string(1, c) + ": &" + c + " [";
    for (int i = 0; i < 10; ++i) laughs += std::string(i ? ", *" : "*") + static_cast<char>(c - 1);
    laughs += "]\n";
  }
  EXPECT_EQ(JsonOf(laughs), "error: YAML decoding failed: the document's aliases unfold into too many values");
  EXPECT_EQ(JsonOf("? [a]\n: 1\n"), "error: YAML decoding failed: a mapping key is no scalar");
}

TEST(Encode, QuotesTextThatWouldReadAsAnotherType) {
  const rt::AnyMap m{{"s", "true"}, {"n", "123"}, {"f", "1.5"}, {"y", "yes"}, {"e", ""}, {"plain", "hello world"},
                     {"i", 3},      {"x", 2.0},   {"nil", rt::Any()},          {"l", rt::AnyList{1, "2"}},
                     {"m", rt::AnyMap{{"k", "v"}}}};
  auto [out, err] = yyaml::Encode(m);
  ASSERT_EQ(err, nullptr);
  const std::string text = rt::ToString(out);
  EXPECT_EQ(text,
            "e: \"\"\nf: \"1.5\"\ni: 3\nl:\n  - 1\n  - \"2\"\nm:\n  k: v\n\"n\": \"123\"\nnil: null\n"
            "plain: hello world\ns: \"true\"\nx: 2.0\n\"y\": \"yes\"\n");  // keys that older readers take for truth values too
  auto [back, err2] = yyaml::Decode(out);
  ASSERT_EQ(err2, nullptr);
  EXPECT_EQ(rt::Sprintf("%v", back), "map[e: f:1.5 i:3 l:[1 2] m:map[k:v] n:123 nil:<nil> plain:hello world s:true x:2 y:yes]");
  // %v prints the text 123 and the float 2 like integers, so the types are checked on their own.
  // Writing 2.0 instead of 2 is what brings x back as float64.
  EXPECT_EQ(rt::Sprintf("%T %T %T", back.Get("n"), back.Get("x"), back.Get("i")), "string float64 int");
}

TEST(Encode, TextThatIsNoUtf8IsWrittenSoThatItReadsBack) {
  // A byte that is not UTF-8 comes back as U+FFFD (EF BF BD), so the three key bytes give three of
  // them. The key opens the document, and FE FF at the start of a stream is also the UTF-16 byte
  // order mark.
  auto [out, err] = yyaml::Encode(rt::AnyMap{{"\xFE\xFF\xFF", "a\xE9"}});
  ASSERT_EQ(err, nullptr);
  auto [back, err2] = yyaml::Decode(out);
  ASSERT_EQ(err2, nullptr) << rt::ToString(out);
  EXPECT_EQ(back.Get("\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"), rt::Any("a\xEF\xBF\xBD"));
}

TEST(EncodeIndent, PutsTheIndentBeforeEveryLine) {
  // The indent is added to the nesting: b has two blanks from the prefix and two from its level.
  auto [out, err] = yyaml::EncodeIndent(rt::AnyMap{{"a", rt::AnyMap{{"b", 1}}}, {"c", 2}}, "  ");
  ASSERT_EQ(err, nullptr);
  EXPECT_EQ(rt::ToString(out), "  a:\n    b: 1\n  c: 2\n");
  auto [same, err2] = yyaml::EncodeIndent(rt::AnyMap{{"c", 2}}, "");
  EXPECT_EQ(rt::ToString(same), "c: 2\n");
}

}  // namespace yyamltest
