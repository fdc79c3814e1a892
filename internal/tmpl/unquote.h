// Go's quoted literals: interpreted strings, raw strings and character
// constants, read as Go's strconv reads them.
#pragma once

#include <string>
#include <string_view>

namespace tmpl::detail {

struct Unquoted {
  std::string text;
  bool ok = false;
};

// The value of a "...", `...` or '...' literal (a raw string loses its
// carriage returns; undecodable bytes read as U+FFFD).
Unquoted Unquote(std::string_view quoted);

struct UnquotedChar {
  char32_t value = 0;
  bool multibyte = false;  // a character, not a byte written as \x or octal
  std::string_view tail;
  bool ok = false;
};

// The first character of s, a literal's contents quoted by quote.
UnquotedChar UnquoteChar(std::string_view s, char quote);

}  // namespace tmpl::detail
