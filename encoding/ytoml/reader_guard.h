// The text toml++ is given. Its test for Unicode white space is undefined
// for a good part of the characters from U+00A1 to U+FEFE (Greek, Cyrillic
// and Arabic forms among them), and it runs that test outside strings and
// inside basic strings after a line-ending backslash. So those characters
// reach it only where it never tests them: in basic strings they become
// the escapes that stand for them, in comments and literal strings they
// stay; outside strings, where TOML allows no such character anyway, the
// text is refused.
#pragma once

#include <string>
#include <string_view>

#include "internal/rt/error.h"

namespace ytoml::detail {

rt::Result<std::string> GuardedText(std::string_view text);

}  // namespace ytoml::detail
