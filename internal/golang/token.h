// Go's tokens and source positions, as the lexer hands them out.
#pragma once

#include <cstdint>
#include <string_view>

namespace golang {

// The kinds of Go tokens, in the order of Go's go/token.
enum class Token : std::uint8_t {
  Illegal,
  Eof,
  Comment,

  // Literals.
  Ident,
  Int,
  Float,
  Imag,
  Char,
  String,

  // Operators and delimiters.
  Add,           // +
  Sub,           // -
  Mul,           // *
  Quo,           // /
  Rem,           // %
  And,           // &
  Or,            // |
  Xor,           // ^
  Shl,           // <<
  Shr,           // >>
  AndNot,        // &^
  AddAssign,     // +=
  SubAssign,     // -=
  MulAssign,     // *=
  QuoAssign,     // /=
  RemAssign,     // %=
  AndAssign,     // &=
  OrAssign,      // |=
  XorAssign,     // ^=
  ShlAssign,     // <<=
  ShrAssign,     // >>=
  AndNotAssign,  // &^=
  LAnd,          // &&
  LOr,           // ||
  Arrow,         // <-
  Inc,           // ++
  Dec,           // --
  Eql,           // ==
  Lss,           // <
  Gtr,           // >
  Assign,        // =
  Not,           // !
  Neq,           // !=
  Leq,           // <=
  Geq,           // >=
  Define,        // :=
  Ellipsis,      // ...
  LParen,        // (
  LBrack,        // [
  LBrace,        // {
  Comma,         // ,
  Period,        // .
  RParen,        // )
  RBrack,        // ]
  RBrace,        // }
  Semicolon,     // ;
  Colon,         // :
  Tilde,         // ~

  // Keywords.
  Break,
  Case,
  Chan,
  Const,
  Continue,
  Default,
  Defer,
  Else,
  Fallthrough,
  For,
  Func,
  Go,
  Goto,
  If,
  Import,
  Interface,
  Map,
  Package,
  Range,
  Return,
  Select,
  Struct,
  Switch,
  Type,
  Var,
};

// The token's text as go/token prints it: "EOF", "IDENT", "+=", "package".
std::string_view TokenString(Token t);
// The keyword spelt by text, or Token::Ident for any other text.
Token LookupKeyword(std::string_view text);
// Identifiers and basic literals (Ident, Int, Float, Imag, Char, String).
inline bool IsLiteral(Token t) { return t >= Token::Ident && t <= Token::String; }
inline bool IsKeyword(Token t) { return t >= Token::Break; }

// A place in a source text: the byte offset from 0, the line from 1 and the
// column from 1 (in bytes, as Go counts it).
struct Position {
  int offset = 0;
  int line = 0;
  int column = 0;

  friend bool operator==(const Position&, const Position&) = default;
};

}  // namespace golang
