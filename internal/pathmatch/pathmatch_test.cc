/*
 * Runs a table of patterns through the matcher and checks both results of each call, the verdict
 * and the error. Well-formed patterns must give no error whether or not they match; malformed ones
 * must give the shared pattern error and no match. Rows are independent, and a failed check
 * reports its pattern while the loop goes on.
 */
#include "internal/pathmatch/pathmatch.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

// A malformed row keeps matched false, because the loop checks the verdict even when it expects an
// error.
struct Case {
  std::string_view pattern;
  std::string_view name;
  bool matched;
  bool malformed;
};

constexpr Case kCases[] = {
    // Literal text and the whole name.
    {"abc", "abc", true, false},
    {"abc", "abcd", false, false},
    {"", "", true, false},
    {"", "a", false, false},
    // Stars: any run within one element, never a separator.
    {"*", "abc", true, false},
    {"*", "", true, false},
    {"*c", "abc", true, false},
    {"a*", "a", true, false},
    {"a*", "ab/c", false, false},
    {"a*/b", "abc/b", true, false},
    {"a*/b", "a/c/b", false, false},
    {"*x", "xxx", true, false},
    {"**.go", "main.go", true, false},
    {"*.go", ".go", true, false},
    {"*.go", "main.go.txt", false, false},
    {"a*b*c*d*e*/f", "axbxcxdxexxx/f", true, false},
    {"a*b*c*d*e*/f", "axbxcxdxe/xxx/f", false, false},
    {"a*b?c*x", "abxbbxdbxebxczzx", true, false},
    {"a*b?c*x", "abxbbxdbxebxczzy", false, false},
    // "?" is one character (one UTF-8 sequence, or one undecodable byte).
    {"a?b", "a\u263Ab", true, false},
    {"a???b", "a\u263Ab", false, false},
    {"a?b", "a\xff" "b", true, false},
    {"a?b", "a/b", false, false},
    // Sets, ranges and negation; "!" is an ordinary character.
    {"ab[c]", "abc", true, false},
    {"ab[b-d]", "abc", true, false},
    {"ab[e-g]", "abc", false, false},
    {"ab[^c]", "abc", false, false},
    {"ab[^e-g]", "abc", true, false},
    {"a[^a]b", "a\u263Ab", true, false},
    {"[a-\u03B6]*", "\u03B1", true, false},
    {"*[a-\u03B6]", "A", false, false},
    {"[!a]", "b", false, false},
    {"[!a]", "!", true, false},
    {"[*]", "*", true, false},
    {"[^/]", "/", false, false},
    // Escapes.
    {"a\\*b", "a*b", true, false},
    {"a\\*b", "axb", false, false},
    {"[\\]a]", "]", true, false},
    {"[\\-x]", "-", true, false},
    {"[x\\-]", "z", false, false},
    {"\\[", "[", true, false},
    // Malformed patterns match nothing, whatever the name.
    {"[]a]", "]", false, true},
    {"[-]", "-", false, true},
    {"[x-]", "x", false, true},
    {"[-x]", "x", false, true},
    {"[a-b-c]", "a", false, true},
    {"\\", "a", false, true},
    {"a\\", "a", false, true},
    {"[", "a", false, true},
    {"[^", "a", false, true},
    {"[^bc", "a", false, true},
    {"a[", "a", false, true},
    {"a[", "x", false, true},
    {"a/b[", "x", false, true},
    {"x*[", "abc", false, true},
    {"*[", "abc", false, true},
    {"[\xff]", "a", false, true},
};

TEST(Match, Table) {
  for (const Case& c : kCases) {
    const auto [matched, err] = pathmatch::Match(c.pattern, c.name);
    EXPECT_EQ(matched, c.matched) << "pattern " << c.pattern << " name " << c.name;
    if (c.malformed) {
      // Rows such as a/b[ against x differ at the first character, so they need the rest of the
      // pattern checked even after a mismatch.
      EXPECT_EQ(err, pathmatch::ErrBadPattern()) << "pattern " << c.pattern;
    } else {
      // The streamed text is evaluated only when the check fails, so err is not dereferenced while
      // it is null.
      EXPECT_EQ(err, nullptr) << "pattern " << c.pattern << ": " << err->Error();
    }
  }
  EXPECT_EQ(pathmatch::ErrBadPattern()->Error(), "syntax error in pattern");
}

}  // namespace
