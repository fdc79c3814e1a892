/*
 * Checks the text functions with literal inputs, in tables where several functions or arguments
 * share the same rows and in single expectations elsewhere. The inputs lean on edges: empty texts,
 * offsets at and past the ends, characters of more than one byte, and bytes that are not valid
 * UTF-8. The tests share no state, so they can run in any order.
 */
#include "text/ystr/ystr.h"

#include <gtest/gtest.h>

#include "internal/rt/any.h"

namespace ystr {
namespace {

using List = rt::Strings;

TEST(Positions, PosPosIPosR) {
  struct Case {
    std::string_view haystack, needle;
    int offset, pos, pos_i, pos_r;
  };
  // With offset -3 on "a.b.c", Pos starts at byte 2 and finds 3, while PosR sees the first 5 - 3 +
  // 1 = 3 bytes, "a.b", and finds 1. An offset equal to the length is still valid, so an empty
  // needle is found at 3 in "abc", yet an empty haystack gives -1 even for an empty needle.
  const Case cases[] = {
      {"", "", 0, -1, -1, -1},
      {"abc", "", 3, 3, 3, 3},
      {"abc", "b", -4, -1, -1, -1},
      {"abc", "b", 4, -1, -1, -1},
      {"a.b.c", ".", 0, 1, 1, 3},
      {"a.b.c", ".", 2, 3, 3, 3},
      {"a.b.c", ".", -3, 3, 3, 1},
      {"a.b.c", ".", -1, -1, -1, 3},
      {"aBcAbC", "bc", 0, -1, 1, -1},
      {"aBcAbC", "BC", 2, -1, 4, -1},
      {"aBcAbC", "Bc", -5, 1, 1, -1},  // PosR looks at "aB" only
      {"abc", "abcd", 0, -1, -1, -1},
  };
  for (const Case& c : cases) {
    // Adds the row to the message of a failure in this pass of the loop.
    SCOPED_TRACE(testing::Message() << c.haystack << " / " << c.needle << " @" << c.offset);
    EXPECT_EQ(Pos(c.haystack, c.needle, c.offset), c.pos);
    EXPECT_EQ(PosI(c.haystack, c.needle, c.offset), c.pos_i);
    EXPECT_EQ(PosR(c.haystack, c.needle, c.offset), c.pos_r);
  }
  EXPECT_EQ(NotFoundIndex, -1);
}

TEST(SubStrings, StrAndStrEx) {
  EXPECT_EQ(Str("abcdef", "cd"), "def");
  EXPECT_EQ(StrEx("abcdef", "cd"), "ef");
  // With a needle of one byte, its last byte is the whole needle, so Str keeps it.
  EXPECT_EQ(Str("abcdef", "c"), "cdef");
  EXPECT_EQ(StrEx("abcdef", "c"), "def");
  for (std::string_view needle : {"", "x"}) {
    EXPECT_EQ(Str("abcdef", needle), "");
    EXPECT_EQ(StrEx("abcdef", needle), "");
  }
}

TEST(SubStrings, SubStrAndSubStrRune) {
  struct Case {
    int start;
    std::optional<int> length;
    std::string_view bytes, runes;  // of "hello" and of "héllo"
  };
  // "héllo" has 5 characters in 6 bytes, so one set of numbers serves both columns only because
  // SubStrRune counts characters. Start 5 is the end of the text and 10 lies beyond it; both give
  // empty text.
  const Case cases[] = {
      {0, std::nullopt, "hello", "h\u00E9llo"},
      {-3, std::nullopt, "llo", "llo"},
      {1, -1, "ell", "\u00E9ll"},
      {1, 2, "el", "\u00E9l"},
      {1, 100, "ello", "\u00E9llo"},
      {1, -100, "", ""},
      {10, std::nullopt, "", ""},
      {-10, std::nullopt, "hello", "h\u00E9llo"},
      {5, std::nullopt, "", ""},
  };
  for (const Case& c : cases) {
    // 999 merely stands for "no length" in the message.
    SCOPED_TRACE(testing::Message() << c.start << " " << c.length.value_or(999));
    EXPECT_EQ(SubStr("hello", c.start, c.length), c.bytes);
    EXPECT_EQ(SubStrRune("h\u00E9llo", c.start, c.length), c.runes);
  }
  // Byte 1 is the first of the two bytes that encode U+00E9.
  EXPECT_EQ(SubStr("h\u00E9llo", 1, 1), "\xC3");  // bytes, not characters
  // The literal is split because "b" is a hexadecimal digit and would otherwise join the \xFF
  // escape.
  EXPECT_EQ(SubStrRune("a\xFF" "b", 1, 1), "\uFFFD");
}

TEST(SubStrings, FromRAndLimit) {
  EXPECT_EQ(SubStrFromR("a/b/c", "/"), "/c");
  EXPECT_EQ(SubStrFromR("a/b/c", "x"), "");
  EXPECT_EQ(StrLimitRune("abc", 3, "..."), "abc...");
  EXPECT_EQ(StrLimitRune("ab", 3, "..."), "ab");
  // The limit of 2 covers three bytes here.
  EXPECT_EQ(StrLimitRune("h\u00E9llo", 2, "~"), "h\u00E9~");
}

TEST(Trimming, TrimFamily) {
  // A lone 0xA0 byte is undecodable and therefore trimmed.
  EXPECT_EQ(Trim(" \tabc\xA0"), "abc");
  // Here the same byte is the second half of a valid U+00A0, which is not in the default set.
  // Trimming byte by byte would cut the character in two.
  EXPECT_EQ(Trim("abc\u00A0"), "abc\u00A0");
  EXPECT_EQ(Trim("xxabcx", "x"), "abc");
  EXPECT_EQ(TrimLeft(" abc ", ""), "abc ");
  EXPECT_EQ(TrimRight(" abc ", ""), " abc");
  EXPECT_EQ(TrimAll(" a b\nc "), "abc");
  EXPECT_EQ(TrimAll("a\xA0" "b\u00A0" "c"), "ab\u00A0" "c");
}

TEST(Trimming, TrimLeftStr) {
  struct Case {
    std::string_view str, cut;
    int count;
    std::string_view want;
  };
  // "vvv1" loses "vv" once; the "v1" left over no longer starts with it. A count of 0 stops before
  // the first removal.
  const Case cases[] = {
      {"vvv1", "v", -1, "1"},
      {"vvv1", "v", 1, "vv1"},
      {"vvv1", "v", 0, "vvv1"},
      {"vvv1", "vv", -1, "v1"},
      {"vvv", "v", -1, ""},
      {"abc", "", -1, "abc"},  // an empty cut removes nothing and ends
      {"abc", "", 3, "abc"},
      {"v", "vv", -1, "v"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TrimLeftStr(c.str, c.cut, c.count), c.want) << c.str << " " << c.cut << " " << c.count;
  }
}

TEST(Trimming, SplitAndTrim) {
  // The middle part is a single blank: it is trimmed first and then left out as empty.
  EXPECT_EQ(SplitAndTrim(" a , ,b ", ","), (List{"a", "b"}));
  EXPECT_EQ(SplitAndTrim("", ","), List::Make(0));  // empty, not nil
  EXPECT_EQ(SplitAndTrim("#a#,b#", ",", "#"), (List{"a", "b"}));
}

TEST(Replacement, Replace) {
  EXPECT_EQ(Replace("a-b-c", "-", "+"), "a+b+c");
  EXPECT_EQ(Replace("a-b-c", "-", "+", 1), "a+b-c");
  // Two characters give three places: before "a", before "b" and at the end.
  EXPECT_EQ(Replace("ab", "", "."), ".a.b.");
}

TEST(Replacement, ReplaceByArrayAndMap) {
  // The last "b" has no partner, so the "b" in the text stays.
  EXPECT_EQ(ReplaceByArray("abc", {"a", "x", "b"}), "xbc");
  // The first pair turns "abc" into "bbc", and the second then also changes the "b" that the first
  // one wrote.
  EXPECT_EQ(ReplaceByArray("abc", {"a", "b", "b", "c"}), "ccc");  // pairs apply in order
  EXPECT_EQ(ReplaceByArray("abc", {}), "abc");
  // One key keeps the result independent of the order in which the map is walked.
  EXPECT_EQ(ReplaceByMap("a{x}", rt::Map<std::string, std::string>{{"{x}", "1"}}), "a1");
}

TEST(Replacement, SplitAndJoin) {
  EXPECT_EQ(Split("", ","), List{""});
  EXPECT_EQ(Split("a,b,", ","), (List{"a", "b", ""}));
  EXPECT_EQ(Split("ab", ""), (List{"a", "b"}));
  // With an empty delimiter an empty text has no pieces, whereas a real delimiter gives one empty
  // piece.
  EXPECT_EQ(Split("", ""), List::Make(0));
  EXPECT_EQ(Join({"a", "b", "c"}, ", "), "a, b, c");
  EXPECT_EQ(Join({}, ","), "");
  EXPECT_EQ(Join(Split("x.y.z", "."), "."), "x.y.z");
  EXPECT_EQ(JoinAny(rt::AnyList{1, "b", 2.5}, "-"), "1-b-2.5");
  // A text holding a JSON array is read as a list, and a single number as a list of one.
  EXPECT_EQ(JoinAny(R"(["a","b"])", ","), "a,b");
  EXPECT_EQ(JoinAny(7, ","), "7");
  EXPECT_EQ(JoinAny(nullptr, ","), "");
}

TEST(Comparison, EqualCompareContains) {
  EXPECT_TRUE(Equal("Go", "GO"));
  EXPECT_TRUE(Equal("\u00DCber", "\u00FCBER"));
  EXPECT_FALSE(Equal("ab", "abc"));
  EXPECT_EQ(Compare("a", "b"), -1);
  EXPECT_EQ(Compare("b", "a"), 1);
  EXPECT_EQ(Compare("a", "a"), 0);
  // The two differ on empty texts: ContainsI goes through PosI, which finds nothing in an empty
  // haystack.
  EXPECT_TRUE(Contains("", ""));
  EXPECT_FALSE(ContainsI("", ""));
  EXPECT_TRUE(ContainsI("Hello", "LL"));
  EXPECT_FALSE(Contains("Hello", "LL"));
  EXPECT_TRUE(ContainsAny("h\u00E9llo", "x\u00E9"));
  EXPECT_FALSE(ContainsAny("hello", ""));
  EXPECT_TRUE(ContainsAny("a\xFF", "\xFE"));  // both read as U+FFFD
  EXPECT_TRUE(HasPrefix("prefix", "pre"));
  EXPECT_TRUE(HasSuffix("suffix", "fix"));
}

TEST(Comparison, CountAndRepeat) {
  EXPECT_EQ(Count("cheese", "e"), 3);
  // Matches at 0 and 2 count; the one at 1 overlaps the first.
  EXPECT_EQ(Count("aaaa", "aa"), 2);
  // Two characters plus one; counting bytes would give 4.
  EXPECT_EQ(Count("h\u00E9", ""), 3);
  EXPECT_EQ(Repeat("ab", 3), "ababab");
  EXPECT_EQ(Repeat("ab", 0), "");
  EXPECT_EQ(Repeat("ab", -1), "");
}

TEST(Comparison, CaseMapping) {
  struct Case {
    std::string_view in, lower, upper;
  };
  // Both small sigmas share one capital, so upper-casing cannot be undone by lower-casing. An
  // undecodable byte comes back as U+FFFD, even where no letter changes.
  const Case cases[] = {
      {"Hello", "hello", "HELLO"},
      {"\u00C9t\u00E9", "\u00E9t\u00E9", "\u00C9T\u00C9"},
      {"\u03A3\u03C3\u03C2", "\u03C3\u03C3\u03C2", "\u03A3\u03A3\u03A3"},
      {"stra\u00DFe", "stra\u00DFe", "STRA\u00DFE"},  // simple mapping: ß stays
      {"a\xFF", "a\uFFFD", "A\uFFFD"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToLower(c.in), c.lower) << c.in;
    EXPECT_EQ(ToUpper(c.in), c.upper) << c.in;
  }
  EXPECT_EQ(UcFirst("abc"), "Abc");
  EXPECT_TRUE(IsLetterUpper('Q'));
  EXPECT_TRUE(IsNumeric("-1.5"));
  EXPECT_FALSE(IsNumeric("5."));
}

TEST(Lists, SearchInPrefix) {
  const List list{"a", "b", "a"};
  EXPECT_EQ(SearchArray(list, "a"), 0);
  EXPECT_EQ(SearchArray(list, "b"), 1);
  EXPECT_EQ(SearchArray(list, "A"), -1);
  EXPECT_TRUE(InArray(list, "b"));
  EXPECT_FALSE(InArray({}, ""));
  const List items{"x", "y"};
  // Taken before the prefixing, so it shows whether the change reaches a slice that already
  // exists.
  const List tail = items.Sub(1);
  PrefixArray(items, "p_");
  EXPECT_EQ(items, (List{"p_x", "p_y"}));
  EXPECT_EQ(tail, List{"p_y"});  // the elements are shared, as in Go
}

TEST(Lists, QuoteMeta) {
  EXPECT_EQ(QuoteMeta(R"(a{b}|c)"), R"(a{b}|c)");
  EXPECT_EQ(QuoteMeta(R"(.\+*?[]^$())"), R"(\.\\\+\*\?\[\]\^\$\(\))");
  // The given characters take the place of the default set, so "." gets no backslash.
  EXPECT_EQ(QuoteMeta("a-b.c", "-"), R"(a\-b.c)");
  EXPECT_EQ(QuoteMeta("a.b", ""), "a.b");
  // The backslash goes before the whole two-byte character, not before each of its bytes.
  EXPECT_EQ(QuoteMeta("\u00E9.\u00E9", "\u00E9"), "\\\u00E9.\\\u00E9");
}

}  // namespace
}  // namespace ystr
