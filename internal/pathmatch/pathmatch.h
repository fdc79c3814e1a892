// Shell-style name patterns, matched against a whole name:
//
//   "*"         any run of characters other than the path separator
//   "?"         any one character other than the separator
//   "[a-z0-9]"  one character of the set of characters and ranges; "[^...]"
//               one character outside it
//   "\\c"       the character c itself (not on Windows, where "\\" is the
//               separator)
//   c           the character c
//
// A set must name at least one character or range; "-" and "]" stand for
// themselves in a set only when escaped. A malformed pattern matches
// nothing and is reported as such whatever the name.
//
//   auto [ok, err] = pathmatch::Match("*.go", "main.go");   // true, nil
#pragma once

#include <string_view>

#include "internal/rt/error.h"

namespace pathmatch {

// The error of a malformed pattern: "syntax error in pattern".
const rt::error& ErrBadPattern();

// Whether the whole name matches the pattern; false and ErrBadPattern()
// for a malformed pattern.
rt::Result<bool> Match(std::string_view pattern, std::string_view name);

}  // namespace pathmatch
