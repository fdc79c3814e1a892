#include "internal/golang/token.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace golang {

namespace {

constexpr std::array<std::string_view, static_cast<std::size_t>(Token::Var) + 1> kTokenTexts = {
    "ILLEGAL", "EOF", "COMMENT", "IDENT", "INT", "FLOAT", "IMAG", "CHAR", "STRING",
    "+", "-", "*", "/", "%", "&", "|", "^", "<<", ">>", "&^",
    "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=", "<<=", ">>=", "&^=",
    "&&", "||", "<-", "++", "--", "==", "<", ">", "=", "!", "!=", "<=", ">=", ":=", "...",
    "(", "[", "{", ",", ".", ")", "]", "}", ";", ":", "~",
    "break", "case", "chan", "const", "continue", "default", "defer", "else", "fallthrough",
    "for", "func", "go", "goto", "if", "import", "interface", "map", "package", "range",
    "return", "select", "struct", "switch", "type", "var",
};

}  // namespace

std::string_view TokenString(Token t) { return kTokenTexts[static_cast<std::size_t>(t)]; }

Token LookupKeyword(std::string_view text) {
  // Keywords are two to eleven lower-case letters.
  if (text.size() < 2 || text.size() > 11 || text[0] < 'b' || text[0] > 'v') return Token::Ident;
  for (auto t = static_cast<std::size_t>(Token::Break); t < kTokenTexts.size(); ++t) {
    if (kTokenTexts[t] == text) return static_cast<Token>(t);
  }
  return Token::Ident;
}

}  // namespace golang
