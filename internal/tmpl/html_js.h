// Escaping of values written into script: as a JSON value, inside a string
// literal, inside a regexp literal.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "internal/rt/any.h"

namespace tmpl::html {

enum class JSTable {
  kString,      // inside a string literal
  kStringNorm,  // the same, keeping the backslashes of a safe JS string
  kRegexp,      // inside a regexp literal
};

// s with the characters the table names escaped; control characters and
// U+2028 / U+2029 always.
std::string ReplaceJS(std::string_view s, JSTable table);

// The template function for a value written where script expects an
// expression: the value as JSON, with blanks around it where it would run
// into a keyword.
std::string EscapeJSValue(std::span<const rt::Any> args);

}  // namespace tmpl::html
