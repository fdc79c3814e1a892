/*
 * Checks the text helpers through tables of inputs and expected results, most of them written as
 * escaped bytes. The cases lean on the borders between similar rules: a stray byte against a valid
 * character with the same last byte, the default trim set against Unicode white space, an empty
 * delimiter or search text against an empty input, and exact against loose key matches. A failing
 * row prints its input, because one loop serves the whole table.
 */
#include "internal/utils/text.h"

#include <gtest/gtest.h>

#include <set>

namespace utils {
namespace {

TEST(TextTrim, DefaultTrimCharsInOrder) {
  // The length is given because the set contains a NUL, at which a view built from the bare
  // literal would end.
  EXPECT_EQ(DefaultTrimChars(), std::string_view("\t\v\n\r\f \0\x85\xA0", 9));
}

TEST(TextTrim, TrimsBothEnds) {
  struct Case {
    std::string_view in, extra, want;
  };
  // The rows with 0x85 and 0xA0 hold the main distinction: alone such a byte decodes to U+FFFD and
  // is trimmed, after 0xC2 it completes a valid character that is not in the set.
  const Case cases[] = {
      {" \t\r\n\v\f abc \0", "", "abc"},
      {"abc\xA0", "", "abc"},                            // lone 0xA0: undecodable, removed
      {"abc\xC2\xA0", "", "abc\xC2\xA0"},                // valid U+00A0 stays
      {"\xC2\x85" "abc", "", "\xC2\x85" "abc"},          // valid U+0085 stays
      {"\xEF\xBF\xBD" "abc\xFF\xFE", "", "abc"},         // U+FFFD and undecodable bytes
      {"--abc-", "-", "abc"},
      {"\xC3\xA9" "abc\xC3\xA9", "\xC3\xA9", "abc"},     // multi-byte extra character
      {"xyabcyx", "xy", "abc"},
      {"", "", ""},
      {" \t ", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Trim(c.in, c.extra), c.want) << testing::PrintToString(c.in);
  }
}

TEST(TextTrim, OneSideOrEverywhere) {
  EXPECT_EQ(TrimLeft("  a b  "), "a b  ");
  EXPECT_EQ(TrimRight("  a b  "), "  a b");
  // Trimming from the right removes one byte only: the stray 0xA0 goes, then the complete U+00A0
  // before it stops the walk.
  EXPECT_EQ(TrimRight("ab\xC2\xA0\xA0"), "ab\xC2\xA0");
  // The literal is split because "d" is a hexadecimal digit and would otherwise be read as part of
  // the \xFF escape.
  EXPECT_EQ(TrimAll(" a b\tc\xFF" "d "), "abcd");
  EXPECT_EQ(TrimAll("a-b-c", "-"), "abc");
  EXPECT_EQ(TrimAll("a\xC2\xA0" "b"), "a\xC2\xA0" "b");
}

// TrimSpace uses another set than Trim: U+0085 and U+00A0 are removed here, while NUL and
// undecodable bytes stay.
TEST(TextTrim, TrimSpaceTakesUnicodeWhiteSpaceOnly) {
  struct Case {
    std::string_view in, want;
  };
  const Case cases[] = {
      {" \t\r\n\v\f k = v \n", "k = v"},
      {"\xC2\xA0\xE3\x80\x80x\xE2\x80\x8A", "x"},  // no-break, ideographic and hair spaces
      {"\xC2\x85 x \x85", "x \x85"},                   // U+0085 trims; a lone 0x85 byte does not
      {std::string_view("\0x\0", 3), std::string_view("\0x\0", 3)},  // NUL is no white space
      {"   ", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TrimSpace(c.in), c.want) << testing::PrintToString(std::string(c.in));
  }
}

TEST(TextSplit, Split) {
  using V = std::vector<std::string>;
  EXPECT_EQ(Split("", ","), V{""});
  // The parentheses keep the preprocessor from splitting the braced list into several macro
  // arguments at its commas.
  EXPECT_EQ(Split("a,b,,c", ","), (V{"a", "b", "", "c"}));
  EXPECT_EQ(Split("a::b", "::"), (V{"a", "b"}));
  EXPECT_EQ(Split("", ""), V{});
  // The three pieces are one, two and one bytes long, as an undecodable byte counts as a character
  // of its own.
  EXPECT_EQ(Split("a\xC3\xA9\xFF", ""), (V{"a", "\xC3\xA9", "\xFF"}));
}

TEST(TextSplit, SplitAndTrim) {
  using V = std::vector<std::string>;
  // The middle piece is a single blank, which is trimmed to nothing and dropped.
  EXPECT_EQ(SplitAndTrim(" a , ,b ", ","), (V{"a", "b"}));
  EXPECT_EQ(SplitAndTrim("", ","), V{});
  // The empty delimiter yields five one-character pieces, of which the two blanks vanish.
  EXPECT_EQ(SplitAndTrim("a b c", ""), (V{"a", "b", "c"}));
  EXPECT_EQ(SplitAndTrim("*a*|b|**", "|", "*"), (V{"a", "b"}));
}

TEST(TextReplace, ReplaceCountsAndEmptySearch) {
  struct Case {
    std::string_view origin, search, replace;
    int count;
    std::string_view want;
  };
  // The rows cover counts below, at and above zero, matches that could overlap, and the empty
  // search text, which matches once more than there are characters.
  const Case cases[] = {
      {"aaaa", "a", "b", -1, "bbbb"},
      {"aaaa", "a", "b", 2, "bbaa"},
      {"aaaa", "a", "b", 0, "aaaa"},
      {"aaaa", "aa", "a", -1, "aa"},
      {"ab", "", "-", -1, "-a-b-"},
      {"ab", "", "-", 2, "-a-b"},
      {"\xC3\xA9", "", "-", -1, "-\xC3\xA9-"},
      {"", "", "-", -1, "-"},
      {"abc", "x", "y", -1, "abc"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Replace(c.origin, c.search, c.replace, c.count), c.want)
        << c.origin << " " << c.search << " " << c.count;
  }
}

TEST(TextReplace, ReplaceByMap) {
  const rt::Map<std::string, std::string> replaces{{"{name}", "yx"}, {"{ver}", "2"}};
  EXPECT_EQ(ReplaceByMap("{name} v{ver}, {name}", replaces), "yx v2, yx");
  // A nil map has nothing to iterate over, so the text comes back unchanged.
  EXPECT_EQ(ReplaceByMap("abc", nullptr), "abc");
}

TEST(TextReplace, StripSlashes) {
  struct Case {
    std::string_view in, want;
  };
  // Raw strings show the backslashes as they are: four of them form two escapes and leave two.
  const Case cases[] = {
      {R"(a\"b)", R"(a"b)"},
      {R"(a\\b)", R"(a\b)"},
      {R"(\n)", "n"},
      {"end\\", "end"},
      {R"(\\\\)", R"(\\)"},
      {"plain", "plain"},
  };
  for (const Case& c : cases) EXPECT_EQ(StripSlashes(c.in), c.want) << c.in;
}

TEST(TextCompare, EqualFoldWithoutChars) {
  struct Case {
    std::string_view a, b;
    bool want;
  };
  // Symbols are dropped before folding, so a text of underscores equals the empty one, while a
  // differing digit or an extra letter still separates two keys.
  const Case cases[] = {
      {"user_name", "UserName", true},
      {"user-name", "USERNAME", true},
      {"\xC3\x9Cnit", "\xC3\xBCnit", true},  // Ünit, ünit
      {"user1", "user2", false},
      {"a b.c", "ABC", true},
      {"userName", "user_names", false},
      {"\xCF\x83", "\xCE\xA3", true},        // σ, Σ
      {"\xE2\x84\xAA", "k", true},           // Kelvin sign folds to k
      {"", "__", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EqualFoldWithoutChars(c.a, c.b), c.want) << c.a << " vs " << c.b;
  }
}

TEST(TextCompare, RemoveSymbolsKeepsNonAscii) {
  EXPECT_EQ(RemoveSymbols("a-b_c 1.\xC3\xA9!"), "abc1\xC3\xA9");
}

TEST(TextCompare, MapPossibleItemByKey) {
  EXPECT_EQ(MapPossibleItemByKey(nullptr, "a").first, "");
  EXPECT_TRUE(MapPossibleItemByKey(rt::AnyMap::Make(), "a").second.IsNil());

  const rt::AnyMap data{{"user_name", 1}, {"UserName", 2}, {"Id", 3}};
  auto [key, value] = MapPossibleItemByKey(data, "username");
  // Neither key equals "username" exactly, and both match loosely, so the result depends on map
  // order. Either is accepted, provided the value belongs to the returned key.
  EXPECT_TRUE((key == "user_name" && value == rt::Any(1)) || (key == "UserName" && value == rt::Any(2))) << key;

  // With an exact match the answer no longer depends on map order.
  std::tie(key, value) = MapPossibleItemByKey(data, "UserName");
  EXPECT_EQ(key, "UserName");
  EXPECT_EQ(value, rt::Any(2));

  std::tie(key, value) = MapPossibleItemByKey(data, "missing");
  EXPECT_EQ(key, "");
  EXPECT_TRUE(value.IsNil());
}

TEST(TextTests, UcFirst) {
  EXPECT_EQ(UcFirst("abc"), "Abc");
  EXPECT_EQ(UcFirst("Abc"), "Abc");
  // The first byte belongs to a multi-byte letter, so the text is left alone rather than
  // upper-cased.
  EXPECT_EQ(UcFirst("\xC3\xA9t\xC3\xA9"), "\xC3\xA9t\xC3\xA9");
  EXPECT_EQ(UcFirst(""), "");
}

TEST(TextTests, IsNumeric) {
  // A lone "-" counts, and so does "-.5", because its dot is not the first byte.
  const std::set<std::string_view> numeric = {"0", "123", "-", "-1.5", "1.5", "-.5"};
  const std::set<std::string_view> not_numeric = {"", ".5", "5.", "1.2.3", "1-", "--1", "1e5", " 1", "+1"};
  for (auto s : numeric) EXPECT_TRUE(IsNumeric(s)) << s;
  for (auto s : not_numeric) EXPECT_FALSE(IsNumeric(s)) << s;
}

TEST(TextTests, LetterTests) {
  EXPECT_TRUE(IsLetterUpper('A'));
  EXPECT_FALSE(IsLetterUpper('a'));
  EXPECT_TRUE(IsLetterLower('z'));
  EXPECT_FALSE(IsLetterLower('Z'));
  // A byte outside ASCII is no letter here, whether char is signed or unsigned.
  EXPECT_FALSE(IsLetterLower('\xE0'));
}

}  // namespace
}  // namespace utils
