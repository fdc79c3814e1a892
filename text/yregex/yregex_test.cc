/*
 * Checks match results, replacements, error texts, quoting and the pattern cache beneath them.
 * Cases that run in the same process share one cache and one compile counter, so those that count
 * compilations take CompileCount first and compare the difference. For that difference to hold,
 * their pattern texts must be new to the process when the case starts. The match and error cases
 * also tell a nil list apart from a list that holds an empty text, since callers see "no match"
 * only through the former.
 */
#include "text/yregex/yregex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "errors/yerror/yerror.h"
#include "text/yregex/cache.h"
#include "text/ystr/ystr.h"

namespace yregex {
namespace {

TEST(Match, MatchStringGivesMatchAndGroupsOrNil) {
  auto [m, err] = MatchString(R"((\w+)@(\w+)(\.org)?)", "mail: ann@example.com");
  ASSERT_EQ(err, nullptr);
  // The third group is optional and ".com" does not fit it, yet it keeps its place as an empty
  // text, so indexes into the list stay fixed.
  EXPECT_EQ(m, (rt::Strings{"ann@example", "ann", "example", ""}));

  EXPECT_EQ(MatchString("a|ab", "ab").value, rt::Strings{"a"});  // leftmost-first, not longest

  auto none = MatchString("x+", "abc");
  EXPECT_EQ(none.err, nullptr);
  EXPECT_TRUE(none.value.IsNil());

  // The pattern matches the empty text at position 0, so the list has one empty element and must
  // not be nil.
  auto empty = MatchString("^$", "");
  EXPECT_EQ(empty.value, rt::Strings{""});
  EXPECT_FALSE(empty.value.IsNil());
}

TEST(Match, MatchAllStringWalksMatches) {
  auto [all, err] = MatchAllString(R"((\d)(\w)?)", "1a 2 3c");
  ASSERT_EQ(err, nullptr);
  ASSERT_EQ(all.Len(), 3u);
  EXPECT_EQ(all[0], (rt::Strings{"1a", "1", "a"}));
  // A space follows "2", so the second group takes no part in this match, while the list still has
  // three entries.
  EXPECT_EQ(all[1], (rt::Strings{"2", "2", ""}));
  EXPECT_EQ(all[2], (rt::Strings{"3c", "3", "c"}));

  // The empty match right after "aaa" is skipped.
  auto empties = MatchAllString("a*", "baaac").value;
  // The walk finds an empty match at 0, "aaa" from 1 to 4, an empty one at 4 that is dropped
  // because the previous match ended there, and an empty one at 5, the end of the text.
  ASSERT_EQ(empties.Len(), 3u);
  EXPECT_EQ(empties[0], rt::Strings{""});
  EXPECT_EQ(empties[1], rt::Strings{"aaa"});
  EXPECT_EQ(empties[2], rt::Strings{""});

  auto none = MatchAllString("z", "abc");
  EXPECT_EQ(none.err, nullptr);
  EXPECT_TRUE(none.value.IsNil());
}

TEST(Match, IsMatch) {
  EXPECT_TRUE(IsMatchString(R"(^\d+$)", "12345"));
  EXPECT_FALSE(IsMatchString(R"(^\d+$)", "123a"));
  EXPECT_TRUE(IsMatchString("(?i)hello", "Say HELLO"));
  EXPECT_TRUE(IsMatch("b.c", rt::BytesOf("abxcd")));
  // As a literal the parenthesis would be found in the text; the result is false because the
  // pattern does not compile.
  EXPECT_FALSE(IsMatch("(", rt::BytesOf("(")));
}

TEST(Replace, TemplateExpansion) {
  struct Case {
    std::string_view pattern, replace, src, want;
  };
  // Expected texts follow from how the longest name is taken. In "$1x" the name is "1x", which is
  // not all digits and is looked up as a group name, finds nothing and adds nothing; braces end
  // the name early, so "${1}x" gives group 1 and then "x". For "x*" on "abc" empty matches at 0,
  // 1, 2 and 3 give "-a-b-c-".
  const Case cases[] = {
      {R"((\w+)-(\w+))", "$2-$1", "ab-cd ef-gh", "cd-ab gh-ef"},
      {R"((\w+))", "$$", "ab cd", "$ $"},
      {R"((\w+))", "$1x", "ab cd", " "},          // names a group "1x", which does not exist
      {R"((\w+))", "${1}x", "ab cd", "abx cdx"},
      {"(a)", "$1\u00E9", "a", ""},              // letters outside ASCII extend the name: "1é"
      {"(a)", "$1\u0663", "a", ""},              // so do digits outside ASCII; no such group
      {"(a)", "${1\u00E9}", "a", ""},
      {"(a)", "${1}\u00E9", "a", "a\u00E9"},
      {"(a)", "$1\u00B7", "a", "a\u00B7"},      // a middle dot is no letter: the name is "1"
      {R"((?P<key>\w+)=(?P<val>\w+))", "$val:${key}", "a=1,b=2", "1:a,2:b"},
      {R"((a)|(b))", "[$1$2]", "ab", "[a][b]"},   // groups that took no part are empty
      {R"((a))", "<$9>", "a", "<>"},              // a group number beyond the pattern's
      {"(a)(?P<01>b)", "$01${01}", "ab", "bb"},   // a leading zero makes a name, not group 1
      {"(a)", "<$01>", "a", "<>"},                // no group is called "01"
      {"(a)", "$0-$00", "a", "a-"},               // "0" is the whole match, "00" a name
      {"a", "$", "a", "$"},
      {"a", "${", "a", "${"},
      {"a", "${}x", "a", "${}x"},
      {"a", "$-", "a", "$-"},
      {"x*", "-", "abc", "-a-b-c-"},
      {"a*", "-", "baaac", "-b-c-"},
      {"", "-", "\u00E9", "-\u00E9-"},          // empty matches step over whole characters
      {"b", "x", "", ""},
      {"^a", "x", "aaa", "xaa"},                  // later matches see the text before them
      {R"(\b)", "|", "ab cd", "|ab| |cd|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pattern << " / " << c.replace << " / " << c.src);
    auto [out, err] = ReplaceString(c.pattern, c.replace, c.src);
    ASSERT_EQ(err, nullptr);
    EXPECT_EQ(out, c.want);
    // The byte form goes through ReplaceString, so the same expected text here also covers the
    // conversions of template, source and result.
    auto [bytes, berr] = Replace(c.pattern, rt::BytesOf(c.replace), rt::BytesOf(c.src));
    EXPECT_EQ(rt::ToString(bytes), c.want);
  }
}

TEST(Replace, ByFunction) {
  // The run "22" is one match and so one call. What the function returns is inserted as it is,
  // without expanding "$" references.
  auto [out, err] = ReplaceStringFunc(R"(\d+)", "a1b22c", [](const std::string& m) { return "<" + m + ">"; });
  ASSERT_EQ(err, nullptr);
  EXPECT_EQ(out, "a<1>b<22>c");

  // The replacement is the length of the match: "bb" becomes "2" and the later "b" becomes "1".
  auto [bytes, berr] = ReplaceFunc("b+", rt::BytesOf("abbcb"), [](const rt::Bytes& m) {
    return rt::BytesOf(std::to_string(m.Len()));
  });
  ASSERT_EQ(berr, nullptr);
  EXPECT_EQ(rt::ToString(bytes), "a2c1");
}

TEST(Replace, ByFunctionOfMatchList) {
  std::vector<rt::Strings> seen;
  auto [out, err] = ReplaceStringFuncMatch(R"((\w)=(\d))", "a=1 b=2", [&](const rt::Strings& m) {
    seen.push_back(m);
    // Index 0 is the whole match, so the groups start at 1: for "a=1" this returns "1" followed by
    // "a".
    return m[2] + m[1];
  });
  ASSERT_EQ(err, nullptr);
  EXPECT_EQ(out, "1a 2b");
  // Stops the case before seen[0] is read if the function was not called twice.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], (rt::Strings{"a=1", "a", "1"}));

  // "\Ba" matches inside "ba" but not in the matched "a" alone: the list is
  // nil and the result still replaces the match.
  bool was_nil = false;
  // In "ba" there is no word boundary between the letters, so "\B" holds before the "a". Matched
  // again on its own, the "a" starts the text, which is a boundary, and the second search fails.
  // The function must therefore not index m here.
  auto inner = ReplaceStringFuncMatch(R"(\Ba)", "ba", [&](const rt::Strings& m) {
    was_nil = m.IsNil();
    return std::string("!");
  });
  EXPECT_TRUE(was_nil);
  EXPECT_EQ(inner.value, "b!");
}

TEST(Errors, CompileErrorTexts) {
  struct Case {
    std::string_view pattern, engine_text;
  };
  // Each engine_text quotes the part of the pattern at fault, which may be shorter than the
  // pattern: "a**" reports only "**", and a lone backslash reports an empty piece.
  const Case cases[] = {
      {"(", "error parsing regexp: missing closing ): `(`"},
      {"(abc", "error parsing regexp: missing closing ): `(abc`"},
      {"abc)", "error parsing regexp: unexpected ): `abc)`"},
      {"a**", "error parsing regexp: invalid nested repetition operator: `**`"},
      {"*", "error parsing regexp: missing argument to repetition operator: `*`"},
      {R"(\8)", "error parsing regexp: invalid escape sequence: `\\8`"},
      {"[a", "error parsing regexp: missing closing ]: `[a`"},
      {"[z-a]", "error parsing regexp: invalid character class range: `z-a`"},
      {"a{1001}", "error parsing regexp: invalid repeat count: `{1001}`"},
      {"(?P<>a)", "error parsing regexp: invalid named capture: `(?P<>`"},
      {"(?P<n>a)(?P<n>b)", "error parsing regexp: invalid named capture: `(?P<n>`"},
      {"(?<n>a)", "error parsing regexp: invalid or unsupported Perl syntax: `(?<`"},
      {"\\", "error parsing regexp: trailing backslash at end of expression: ``"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    auto [m, err] = MatchString(c.pattern, "x");
    ASSERT_NE(err, nullptr);
    EXPECT_TRUE(m.IsNil());
    // The message holds the whole pattern and then the engine's text, so the quoted fragment can
    // differ from the pattern named before it.
    EXPECT_EQ(err->Error(), "regexp.Compile failed for pattern \"" + std::string(c.pattern) + "\": " +
                                std::string(c.engine_text));
    EXPECT_TRUE(yerror::HasStack(err));
    // Cause gets back to the engine's error without the prefix that names the pattern.
    EXPECT_EQ(yerror::Cause(err)->Error(), c.engine_text);
  }
}

// The failure shows in the form each return type allows: false where there is no error to return,
// otherwise an error beside an empty string or a nil list. The source text is "(" too, so a
// literal search would have found a match.
TEST(Errors, EveryFunctionReportsTheFailure) {
  const std::string_view bad = "(";
  EXPECT_FALSE(IsMatchString(bad, "("));
  auto [all, e1] = MatchAllString(bad, "(");
  EXPECT_TRUE(all.IsNil());
  EXPECT_NE(e1, nullptr);
  auto [s1, e2] = ReplaceString(bad, "x", "(");
  EXPECT_EQ(s1, "");
  EXPECT_NE(e2, nullptr);
  auto [b1, e3] = Replace(bad, rt::BytesOf("x"), rt::BytesOf("("));
  EXPECT_TRUE(b1.IsNil());
  EXPECT_NE(e3, nullptr);
  bool called = false;
  auto [s2, e4] = ReplaceStringFuncMatch(bad, "(", [&](const rt::Strings&) {
    called = true;
    return std::string();
  });
  EXPECT_EQ(s2, "");
  EXPECT_NE(e4, nullptr);
  // The pattern is looked up before the walk over matches starts, so a failed compile returns
  // without reaching the callback.
  EXPECT_FALSE(called);
  auto [b2, e5] = ReplaceFunc(bad, rt::BytesOf("("), [](const rt::Bytes& b) { return b; });
  EXPECT_TRUE(b2.IsNil());
  EXPECT_NE(e5, nullptr);
}

TEST(Cache, CompilesEachPatternOnce) {
  const std::string pattern = "compile-once-[0-9]+";
  const auto before = CompileCount();
  EXPECT_TRUE(IsMatchString(pattern, "compile-once-1"));
  // The first use is a miss and adds one; the calls below, through other functions, must not add
  // more because they share the same entry.
  EXPECT_EQ(CompileCount(), before + 1);
  EXPECT_FALSE(MatchString(pattern, "compile-once-2").value.IsNil());
  // The pattern covers the whole text and the template is empty, so nothing is left.
  EXPECT_EQ(ReplaceString(pattern, "", "compile-once-3").value, "");
  EXPECT_EQ(CompileCount(), before + 1);

  auto [first, err] = getRegexp(pattern);
  auto [second, err2] = getRegexp(pattern);
  EXPECT_EQ(first, second);  // the very same compiled pattern

  // Another thread finds what this one compiled.
  std::thread([&, compiled = first] {
    // Regexp is a pointer, so equality here means the same object and not just an equal pattern.
    EXPECT_EQ(getRegexp(pattern).value, compiled);
    EXPECT_TRUE(IsMatchString(pattern, "compile-once-4"));
  }).join();
  // The thread has been joined, so its lookups are already reflected in the count.
  EXPECT_EQ(CompileCount(), before + 1);
}

TEST(Cache, ManyPatternsInOneThreadCompileOnce) {
  // More patterns than a thread keeps at hand: those it lets go of come
  // back from the shared table, each still the pattern of its own text.
  constexpr int kPatterns = 500;
  // The anchors tie each pattern to its own text: without "$", "^many-1" would also match
  // "many-10" and a mixed-up entry could go unnoticed.
  const auto pattern = [](int i) { return "^many-" + std::to_string(i) + "$"; };
  const auto before = CompileCount();
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < kPatterns; ++i) {
      ASSERT_TRUE(IsMatchString(pattern(i), "many-" + std::to_string(i))) << i;
      // The neighbour's text must fail: pattern 9 is tried on "many-10". Since false also stands
      // for a failed compile, it is the check above that shows the pattern is usable.
      ASSERT_FALSE(IsMatchString(pattern(i), "many-" + std::to_string(i + 1))) << i;
    }
    // Checked after each round against the same total: the first round adds 500 and the second
    // adds none.
    EXPECT_EQ(CompileCount(), before + kPatterns);
  }
}

// Both patterns are five bytes long, so a cache that compared the address and length of the view
// would answer the second lookup with the first pattern.
TEST(Cache, KeyedByTextNotByAddress) {
  std::string pattern = "^aaa$";
  EXPECT_TRUE(IsMatchString(pattern, "aaa"));
  pattern.replace(1, 3, "bbb");  // the same buffer now holds another pattern
  EXPECT_TRUE(IsMatchString(pattern, "bbb"));
  EXPECT_FALSE(IsMatchString(pattern, "aaa"));
  // A temporary string holds the first text at another place, and the lookup must still lead to
  // that pattern.
  EXPECT_TRUE(IsMatchString(std::string("^aaa$"), "aaa"));
}

TEST(Cache, FailedPatternsAreNotKept) {
  const auto before = CompileCount();
  EXPECT_NE(getRegexp("(never-kept").err, nullptr);
  EXPECT_NE(getRegexp("(never-kept").err, nullptr);
  // The counter includes compilations that fail, so two attempts at the same bad pattern add two.
  EXPECT_EQ(CompileCount(), before + 2);
}

TEST(Cache, SharedAcrossThreads) {
  constexpr int kThreads = 8, kPatterns = 40;
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // Every thread goes through the same 40 texts in the same order, so several may ask for a
    // pattern while it is first being compiled. The threads share wrong by reference, which is why
    // it is atomic.
    threads.emplace_back([&] {
      for (int i = 0; i < kPatterns; ++i) {
        const std::string n = std::to_string(i);
        if (!IsMatchString("^threads-" + n + "$", "threads-" + n)) ++wrong;
        if (IsMatchString("^threads-" + n + "$", "threads-x")) ++wrong;
      }
    });
  }
  // Joining comes before the read so that all increments are in, and a std::thread destroyed while
  // still joinable would end the process.
  for (auto& t : threads) t.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST(Quote, EscapesAllMetacharacters) {
  const std::string text = R"(a\.+*?()|[]{}^$z)";
  // Each of the 14 metacharacters gains a backslash while "a" and "z" stay bare, so 16 characters
  // become 30.
  EXPECT_EQ(Quote(text), R"(a\\\.\+\*\?\(\)\|\[\]\{\}\^\$z)");
  // The anchors make the quoted pattern account for the whole text, not just a part of it.
  EXPECT_TRUE(IsMatchString("^" + Quote(text) + "$", text));
  // ystr's QuoteMeta leaves braces and the vertical bar alone.
  EXPECT_EQ(Quote("a{b}|c"), R"(a\{b\}\|c)");
  EXPECT_EQ(ystr::QuoteMeta("a{b}|c"), "a{b}|c");
}

}  // namespace
}  // namespace yregex
