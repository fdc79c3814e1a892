/*
 * Tests Convert against fixed byte strings. One shared table is run in both directions; the other
 * tests cover conversion between two sets that are not UTF-8, damaged input, and the text and code
 * of errors. Native bytes are mostly written as hex escapes, so they do not depend on the encoding
 * of the source file.
 */
#include "encoding/ycharset/ycharset.h"

#include <gtest/gtest.h>

#include "errors/yerror/yerror.h"
#include "internal/testutil/testutil.h"

namespace ycharsettest {

// native and utf8 hold the same text. A row used in both directions needs the exact bytes that
// encoding writes, which is why the UTF-16 row of kCases is big-endian with a mark.
struct Case {
  std::string_view charset, native, utf8;
};

// The same texts in their character sets, byte for byte.
const Case kCases[] = {
    {"GBK", "\xD6\xD0\xCE\xC4", "中文"},
    {"cp936", "\xD6\xD0\xCE\xC4", "中文"},
    {"GB2312", "\xD6\xD0\xCE\xC4", "中文"},  // GB2312 text is EUC-CN, not HZ
    {"gb2312", "\xB0\xA1 ok", "啊 ok"},
    {"HZ-GB-2312", "a~~b ~{VPND~}!", "a~b 中文!"},
    {"hzgb2312", "~{VPND~}", "中文"},
    {"BIG5", "\xA4\xA4\xA4\xE5", "中文"},
    {"UTF-16LE", "\x2D\x4E\x87\x65", "中文"},
    {"UTF-16", "\xFE\xFF\x4E\x2D\x65\x87", "中文"},
    {"Shift_JIS", "\x93\xFA\x96\x7B", "日本"},
    {"csShiftJIS", "\x93\xFA\x96\x7B", "日本"},
    {"EUC-JP", "\xC6\xFC\xCB\xDC", "日本"},
    {"windows-1252", "caf\xE9 \x80", "café €"},
    {"ISO-8859-1", "caf\xE9", "café"},
};

TEST(Convert, BothWaysByteForByte) {
  for (const Case& c : kCases) {
    auto [utf8, err] = ycharset::Convert("UTF-8", c.charset, c.native);
    EXPECT_EQ(err, nullptr) << c.charset;
    EXPECT_EQ(utf8, c.utf8) << c.charset;
    // Encodes from the table's text, not from the result decoded above, so a fault in one
    // direction neither hides nor causes one in the other.
    auto [native, err2] = ycharset::Convert(c.charset, "UTF-8", c.utf8);
    EXPECT_EQ(err2, nullptr) << c.charset;
    EXPECT_EQ(native, c.native) << c.charset;
  }
}

// GBK to BIG5 needs both a decode and an encode, since neither side is UTF-8. The unknown name
// succeeds because equal names return before the lookup, which also leaves the byte FF as it is.
TEST(Convert, BetweenTwoCharsetsAndToTheSameName) {
  auto [big5, err] = ycharset::Convert("BIG5", "GBK", "\xD6\xD0\xCE\xC4");
  EXPECT_EQ(err, nullptr);
  EXPECT_EQ(big5, "\xA4\xA4\xA4\xE5");
  auto [same, err2] = ycharset::Convert("no-such-set", "no-such-set", "\xFF");
  EXPECT_EQ(err2, nullptr);
  EXPECT_EQ(same, "\xFF");
}

// Only decoding is checked, as U+FFFD no longer tells which bytes it replaced. In the UTF-16 row
// the mark FF FE selects little-endian, so 2D 4E reads as U+4E2D.
TEST(Convert, UnreadableBytesBecomeReplacementCharacters) {
  const Case cases[] = {
      {"GBK", "a\xD6", "a\xEF\xBF\xBD"},                // cut short at the end
      {"Shift_JIS", "\x80x", "\xEF\xBF\xBDx"},
      {"HZ-GB-2312", "~{V\n\xFF", "\xEF\xBF\xBD\n\xEF\xBF\xBD"},  // a lone byte where a pair belongs, a line
                                                                    // feed back to ASCII, a byte beyond it
      {"UTF-16", "\xFF\xFE\x2D\x4E", "中"},              // little-endian by its mark
  };
  for (const Case& c : cases) {
    auto [utf8, err] = ycharset::Convert("UTF-8", c.charset, c.native);
    EXPECT_EQ(err, nullptr) << c.charset;
    EXPECT_EQ(utf8, c.utf8) << c.charset;
  }
}

// An unknown name gives the input back, while a character the target lacks gives empty text. The
// "utf8" row pins that this spelling does not count as "UTF-8".
TEST(Convert, FailuresNameTheCharset) {
  struct Failure {
    std::string_view dst, src, text, want_text, want_error;
  };
  const Failure cases[] = {
      {"UTF-8", "x-user-defined", "abc", "abc", "unsupported srcCharset \"x-user-defined\""},
      {"utf8", "UTF-8", "abc", "abc", "unsupported dstCharset \"utf8\""},
      {"ISO-8859-1", "UTF-8", "中", "", "convert string from utf8 to \"ISO-8859-1\" failed: encoding: rune not supported by encoding."},
      {"HZ-GB-2312", "UTF-8", "€", "", "convert string from utf8 to \"HZ-GB-2312\" failed: encoding: rune not supported by encoding."},
  };
  for (const Failure& c : cases) {
    auto [text, err] = ycharset::Convert(c.dst, c.src, c.text);
    EXPECT_EQ(text, c.want_text) << c.want_error;
    EXPECT_EQ(testutil::ErrorText(err), c.want_error);
  }
  auto [text, err] = ycharset::Convert("UTF-8", "nope", "x");
  // 53 is the number expected of CodeInvalidParameter, which Convert attaches to an unknown name.
  EXPECT_EQ(yerror::Code(err).Code(), 53);
}

}  // namespace ycharsettest
