/*
 * Runs whole source texts through the lexer with comments kept and compares one rendered string
 * per text. Listing scans until Eof, which it leaves out, and appends the errors afterwards,
 * because they collect while the tokens are read.
 */
#include "internal/golang/scanner.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace golang {
namespace {

// The tokens of src as "line:column TOKEN lit" lines, then the errors as
// "line:column: msg" lines.
std::string Listing(std::string_view src) {
  Scanner s(src, ScanMode::ScanComments);
  std::string out;
  for (ScannedToken t = s.Scan(); t.tok != Token::Eof; t = s.Scan()) {
    out += std::to_string(t.pos.line) + ":" + std::to_string(t.pos.column) + " " + std::string(TokenString(t.tok));
    // An inserted semicolon's text is a real newline; it is shown as a backslash and an n so that
    // it does not read as the end of an entry.
    if (!t.lit.empty()) out += " " + std::string(t.lit == "\n" ? "\\n" : t.lit);
    out += "\n";
  }
  for (const ScanError& e : s.Errors()) {
    out += std::to_string(e.pos.line) + ":" + std::to_string(e.pos.column) + ": " + e.msg + "\n";
  }
  return out;
}

TEST(Scanner, TokensSemicolonsAndErrors) {
  struct Case {
    std::string_view src;
    std::string_view want;
  };
  // Columns count source bytes: the three-byte mark puts x at column 4, and the raw string at
  // column 32 takes four bytes, so the semicolon after it stands at 36 although its text lost the
  // carriage return.
  const Case cases[] = {
      {"package a\n", "1:1 package package\n1:9 IDENT a\n1:10 ; \\n\n"},
      {"\xEF\xBB\xBFx", "1:4 IDENT x\n1:5 ; \\n\n"},
      {"x /* a\nb */ y", "1:1 IDENT x\n1:3 ; \\n\n1:3 COMMENT /* a\nb */\n2:6 IDENT y\n2:7 ; \\n\n"},
      {"a.b ... 0x1p-2i 1_000 .5e3 'x' `r\r`", "1:1 IDENT a\n1:2 .\n1:3 IDENT b\n1:5 ...\n1:9 IMAG 0x1p-2i\n"
                                               "1:17 INT 1_000\n1:23 FLOAT .5e3\n1:28 CHAR 'x'\n1:32 STRING `r`\n1:36 ; \\n\n"},
      {"&^= <<= <- ~", "1:1 &^=\n1:5 <<=\n1:9 <-\n1:12 ~\n"},
      {"\"\\q\" 09 0x_1 #", "1:1 STRING \"\\q\"\n1:6 INT 09\n1:9 INT 0x_1\n1:14 ILLEGAL #\n1:15 ; \\n\n"
                          "1:3: unknown escape sequence\n1:7: invalid digit '9' in octal literal\n1:14: illegal character U+0023 '#'\n"},
      {"'ab' \"x", "1:1 CHAR 'ab'\n1:6 STRING \"x\n1:8 ; \\n\n1:1: illegal rune literal\n1:6: string literal not terminated\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Listing(c.src), c.want) << c.src;
}

}  // namespace
}  // namespace golang
