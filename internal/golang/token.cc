/*
 * Maps tokens to their texts and words back to keywords, both from one table indexed by the
 * token's value. The keyword lookup builds its lists from that table on first use, so a new
 * keyword needs just its enum entry and its text at the same position.
 */
#include "internal/golang/token.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace golang {

namespace {

// The order must follow the enum exactly, with Var as its last value, since the size is taken from
// it.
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
  // Keywords are two to eleven lower-case letters; only those sharing the
  // first letter are compared.
  static const auto kByFirstLetter = [] {
    // No letter starts more than four keywords (case, chan, const, continue), so the five slots
    // leave a free one for the search below to find.
    std::array<std::array<Token, 5>, 26> table{};  // Token::Illegal ends a list
    for (auto t = static_cast<std::size_t>(Token::Break); t < kTokenTexts.size(); ++t) {
      auto& list = table[kTokenTexts[t][0] - 'a'];
      *std::find(list.begin(), list.end(), Token::Illegal) = static_cast<Token>(t);
    }
    return table;
  }();
  // The length test comes first, so an empty text is rejected before its first byte is read.
  if (text.size() < 2 || text.size() > 11 || text[0] < 'a' || text[0] > 'z') return Token::Ident;
  for (const Token t : kByFirstLetter[text[0] - 'a']) {
    if (t == Token::Illegal) break;
    if (kTokenTexts[static_cast<std::size_t>(t)] == text) return t;
  }
  return Token::Ident;
}

}  // namespace golang
