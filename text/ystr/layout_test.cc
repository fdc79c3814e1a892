#include <gtest/gtest.h>

#include <string>

#include "text/ystr/ystr.h"

namespace ystr {
namespace {

TEST(WordWrap, Table) {
  struct Case {
    const char* str;
    int width;
    const char* br;
    const char* want;
  };
  const Case cases[] = {
      {"The quick brown fox", 10, "\n", "The quick\nbrown fox"},
      {"The quick brown fox", 10, "", "The quick\nbrown fox"},
      {"The quick brown fox", 10, "<br>", "The quick<br>brown fox"},
      {"The quick\nbrown fox", 10, "<br>", "The quick\nbrown fox"},  // a line feed stays one
      {"The quick   ", 10, "\n", "The quick"},                     // blanks past the width dropped
      {"The quick ", 10, "\n", "The quick "},                      // blanks within it kept
      {"The quick   \nfox", 10, "\n", "The quick\nfox"},
      {"abcdefghijkl mn", 5, "\n", "abcdefghijkl\nmn"},  // a long word is never broken
      {"ab abcdefghij", 5, "\n", "ab\nabcdefghij"},
      {"a,b,c,d,e,f", 4, "\n", "a,b,\nc,d,\ne,f"},  // punctuation ends a word
      {"日本語の文章です", 6, "\n", "日本語の文章です"},  // no blank: one word
      {"こんにちは、世界。さようなら", 18, "\n", "こんにちは、\n世界。\nさようなら"},
      {"", 10, "\n", ""},
      {"one two", 0, "\n", "one two"},  // no word is shorter than 0 bytes
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WordWrap(c.str, c.width, c.br), c.want) << c.str << " @" << c.width;
  }
}

TEST(HideStr, Table) {
  struct Case {
    const char* str;
    int percent;
    const char* want;
  };
  const Case cases[] = {
      {"abcdefghijk", 50, "abc*****ijk"},
      {"john.smith@example.com", 50, "joh*****th@example.com"},
      {"a@b@c", 100, "*@b"},  // a second "@" and what follows it are dropped
      {"13800138000", 0, "13800138000"},
      {"13800138000", 100, "***********"},
      {"13800138000", -20, "13800138000"},   // clamped to 0
      {"13800138000", 250, "***********"},   // clamped to 100
      {"中文字符串测试", 50, "中文***测试"},   // characters, not bytes
      {"", 50, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(HideStr(c.str, c.percent, "*"), c.want) << c.str << " " << c.percent;
  EXPECT_EQ(HideStr("abcd", 50, "<>"), "a<><>d");
}

// 57 / 100 in double precision times 100 falls just below 57, and the same
// for 29 and 58.
TEST(HideStr, PercentOfOneHundredInDoublePrecision) {
  const std::string hundred(100, 'x');
  for (const auto& [percent, hidden] : {std::pair{57, 56}, {29, 28}, {58, 57}, {50, 50}}) {
    const std::string out = HideStr(hundred, percent, "*");
    EXPECT_EQ(static_cast<int>(std::count(out.begin(), out.end(), '*')), hidden) << percent;
    EXPECT_EQ(out.size(), 100u);
  }
}

TEST(Nl2Br, Table) {
  struct Case {
    const char* str;
    bool xhtml;
    const char* want;
  };
  const Case cases[] = {
      {"a\r\nb", false, "a<br>b"},
      {"a\n\nb", false, "a<br><br>b"},
      {"a\n\rb\rc", false, "a<br>b<br>c"},
      {"a\r\n\r\nb", true, "a<br /><br />b"},
      {"\n", true, "<br />"},
      {"日本\n語", false, "日本<br>語"},
      {"", false, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Nl2Br(c.str, c.xhtml), c.want) << c.str;
  EXPECT_EQ(Nl2Br("a\nb"), "a<br>b");
}

}  // namespace
}  // namespace ystr
