// The Go lexer: turns Go source text into tokens with their positions, as
// go/scanner does (automatic semicolons, a leading byte order mark skipped,
// errors worded as go/scanner words them, the lexer going on after each).
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "internal/golang/token.h"

namespace golang {

// One token: its kind, where it starts, and its text. The text is the
// source's for identifiers, keywords, literals and comments (carriage
// returns removed from raw strings and comments), ";" for a written
// semicolon and "\n" for one inserted at a line end or the end of the text,
// the character (in UTF-8) for an Illegal token, and empty for operators and
// Eof.
struct ScannedToken {
  Token tok = Token::Eof;
  Position pos;
  std::string_view lit;
};

// A lexical error: where, and go/scanner's words for it.
struct ScanError {
  Position pos;
  std::string msg;
};

enum class ScanMode : std::uint8_t {
  SkipComments,  // comments are left out, as whitespace
  ScanComments,  // comments are tokens of their own
};

// Reads the tokens of a source text one by one; the text must outlive the
// scanner and the tokens' texts (which view it, or the scanner's own copies
// of texts with carriage returns removed, kept as long as the scanner).
//
//   golang::Scanner s(src, golang::ScanMode::ScanComments);
//   for (golang::ScannedToken t = s.Scan(); t.tok != golang::Token::Eof; t = s.Scan()) { ... }
//   if (!s.Errors().empty()) { ... }
class Scanner {
 public:
  explicit Scanner(std::string_view src, ScanMode mode = ScanMode::SkipComments);
  Scanner(const Scanner&) = delete;
  Scanner& operator=(const Scanner&) = delete;

  // The next token; at the end Eof, again on every further call.
  ScannedToken Scan();

  // The errors met so far, in the order they were found.
  const std::vector<ScanError>& Errors() const { return errors_; }
  // Line and column of a byte offset already read.
  Position PositionOf(int offset) const;

 private:
  void Next();
  int Peek() const;
  void Error(int offset, std::string msg);
  void SkipWhitespace();
  std::string_view ScanIdentifier();
  Token ScanNumber();
  int Digits(int base, int* invalid);
  bool ScanEscape(char32_t quote);
  void ScanRune();
  void ScanString();
  std::string_view ScanRawString();
  std::string_view ScanComment();
  bool FindLineEnd();
  std::string_view Keep(std::string text);
  Token Switch2(Token plain, Token with_assign);
  Token Switch3(Token plain, Token with_assign, char32_t doubled, Token double_tok);
  Token Switch4(Token plain, Token with_assign, char32_t doubled, Token double_tok, Token double_assign);

  std::string_view src_;
  ScanMode mode_;
  std::int32_t ch_ = ' ';  // the current character, -1 at the end
  int offset_ = 0;         // where ch_ starts
  int rd_offset_ = 0;      // where the character after ch_ starts
  bool insert_semi_ = false;
  std::vector<int> lines_;  // the offsets where lines start
  std::vector<ScanError> errors_;
  std::deque<std::string> kept_;  // texts the tokens view that the source does not hold
};

}  // namespace golang
