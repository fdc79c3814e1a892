#include "internal/tablewriter/tablewriter.h"

#include <gtest/gtest.h>

namespace tablewriter {
namespace {

TEST(DisplayWidth, CountsColumns) {
  struct Case {
    std::string text;
    std::int64_t width;
  };
  const Case cases[] = {
      {"", 0},
      {"GOARCH", 6},
      {"é", 1},                     // two bytes, one column
      {"中文", 4},                   // CJK ideographs are wide
      {"ｱ", 1},                     // halfwidth katakana stays narrow
      {"ＡＢ", 4},                   // fullwidth forms
      {"한", 2},                     // Hangul syllable
      {"\U0001F600", 2},            // emoji presentation
      {"\U00020000", 2},            // supplementary ideograph
      {"a\xffz", 3},                // a stray byte counts one
      {"\xe4\xb8", 2},              // a cut sequence: each byte one
      {"\xc0\xaf", 2},              // overlong form
      {"\xed\xa0\x80", 3},          // a surrogate is not a character
      {"\xf4\x90\x80\x80", 4},      // beyond U+10FFFF
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DisplayWidth(c.text), c.width) << c.text;
  }
}

TEST(RenderFramed, DrawsRulesAndBorders) {
  const Rows rows = {{"GOOS", "linux"}, {"GOARCH", "amd64"}, {"GOROOT", "/usr/lib/go"}};
  EXPECT_EQ(RenderFramed(rows),
            "+--------+-------------+\n"
            "| GOOS   | linux       |\n"
            "| GOARCH | amd64       |\n"
            "| GOROOT | /usr/lib/go |\n"
            "+--------+-------------+\n");
}

TEST(RenderFramed, PadsWideTextAndShortRows) {
  const Rows rows = {{"名前", "x", "tail"}, {"abcde"}};
  EXPECT_EQ(RenderFramed(rows),
            "+-------+---+------+\n"
            "| 名前  | x | tail |\n"
            "| abcde |   |      |\n"
            "+-------+---+------+\n");
}

TEST(RenderAligned, PadsCellsWithoutBorders) {
  const Rows rows = {{"Id", "int64", "`json:\"id\"`"}, {"UserName", "string", "`json:\"名\"`"}};
  EXPECT_EQ(RenderAligned(rows),
            "  Id        int64   `json:\"id\"`  \n"
            "  UserName  string  `json:\"名\"`  \n");
}

TEST(Render, EmptyTablesGiveEmptyText) {
  for (const Rows& rows : {Rows{}, Rows{{}, {}}}) {
    EXPECT_EQ(RenderFramed(rows), "");
    EXPECT_EQ(RenderAligned(rows), "");
  }
}

}  // namespace
}  // namespace tablewriter
