// The lexer: template text into items, as Go's template lexer splits it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "internal/tmpl/node.h"

namespace tmpl::detail {

enum class ItemType : unsigned char {
  Error,  // text is the message
  Bool,
  Char,  // a printable ASCII character inside an action: "," and the like
  CharConstant,
  Comment,
  Complex,
  Assign,   // =
  Declare,  // :=
  Eof,
  Field,  // .Name, with its dot
  Identifier,
  LeftDelim,
  LeftParen,
  Number,
  Pipe,
  RawString,
  RightDelim,
  RightParen,
  Space,
  String,
  Text,
  Variable,
  // Keywords.
  Block,
  Break,
  Continue,
  Dot,
  Define,
  Else,
  End,
  If,
  Nil,
  Range,
  Template,
  With,
};

struct Item {
  ItemType type;
  Pos pos;
  int line;  // the line the item starts on, from 1
  std::string_view text;
  std::string message;  // Error items only
};

struct LexOptions {
  std::string_view left_delim = "{{";
  std::string_view right_delim = "}}";
  bool emit_comments = false;
  bool break_ok = true;     // "break" is the keyword, not a function of that name
  bool continue_ok = true;  // the same for "continue"
};

// Every item of text, ending with an Eof or an Error item.
std::vector<Item> Lex(std::string_view text, const LexOptions& options);

// Go's unicode.IsLetter and unicode.IsDigit.
bool IsLetter(char32_t r);
bool IsDigit(char32_t r);

// The item as parse errors name it: "EOF", "<if>", "\"x\"", "\"abcdefghij\"...".
std::string ItemString(const Item& item);

}  // namespace tmpl::detail
