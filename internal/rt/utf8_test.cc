/*
 * Checks that UTF-8 decoding from either end gives U+FFFD of width 1 for an undecodable byte, and
 * that encoding and counting follow the same rule. The two decoding tests walk tables of input,
 * expected character and expected width, and print the input of a row that fails.
 */
#include "internal/rt/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Utf8, DecodesValidAndInvalidSequences) {
  struct Case {
    std::string_view in;
    char32_t rune;
    std::size_t width;
  };
  const Case cases[] = {
      {"a", 'a', 1},
      {"\xC3\xA9x", 0xE9, 2},
      {"\xE2\x82\xAC", 0x20AC, 3},
      {"\xF0\x9F\x98\x80", 0x1F600, 4},
      {"\xFF", rt::kRuneError, 1},              // never a lead byte
      {"\xA0", rt::kRuneError, 1},              // continuation without lead
      {"\xC3", rt::kRuneError, 1},              // cut short
      {"\xC0\x80", rt::kRuneError, 1},          // overlong NUL
      {"\xE0\x80\x80", rt::kRuneError, 1},      // overlong three-byte form
      {"\xED\xA0\x80", rt::kRuneError, 1},      // surrogate
      {"\xF4\x90\x80\x80", rt::kRuneError, 1},  // beyond U+10FFFF
      {"\xEF\xBF\xBD", rt::kRuneError, 3},      // U+FFFD itself
  };
  // The expectations do not stop the test, so one run reports all the failing rows.
  for (const Case& c : cases) {
    const rt::DecodedRune r = rt::DecodeRune(c.in);
    EXPECT_EQ(r.value, c.rune) << testing::PrintToString(c.in);
    EXPECT_EQ(r.width, c.width) << testing::PrintToString(c.in);
  }
  // Width 0 tells an empty text from an undecodable byte, since both have the value U+FFFD.
  EXPECT_EQ(rt::DecodeRune("").width, 0u);
}

TEST(Utf8, DecodesFromTheEnd) {
  struct Case {
    std::string_view in;
    char32_t rune;
    std::size_t width;
  };
  const Case cases[] = {
      {"x\xC2\xA0", 0xA0, 2},
      {"x\xA0", rt::kRuneError, 1},
      {"\xC2\xA0\xA0", rt::kRuneError, 1},  // the lead byte belongs to the sequence before
      {"\xE2\x82", rt::kRuneError, 1},
      {"\xF0\x9F\x98\x80", 0x1F600, 4},
      {"\x80\x80\x80\x80\x80", rt::kRuneError, 1},
  };
  for (const Case& c : cases) {
    const rt::DecodedRune r = rt::DecodeLastRune(c.in);
    EXPECT_EQ(r.value, c.rune) << testing::PrintToString(c.in);
    EXPECT_EQ(r.width, c.width) << testing::PrintToString(c.in);
  }
}

TEST(Utf8, EncodesAndCounts) {
  EXPECT_EQ(rt::EncodeRunes(U"a\u00E9\u20AC\U0001F600"), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
  EXPECT_EQ(rt::EncodeRunes(std::u32string{0xD800, 0x110000}), "\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(rt::RuneCount("a\xC3\xA9\xFF\xFF"), 4u);
  EXPECT_EQ(rt::DecodeRunes("a\xFF"), (std::u32string{'a', rt::kRuneError}));
}

}  // namespace
