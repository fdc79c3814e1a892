// The YAML 1.2 core schema's reading of a plain scalar.
#pragma once

#include <string_view>

#include "internal/rt/any.h"

namespace yyaml::detail {

// null, a truth value, an integer (decimal, 0o octal or 0x hexadecimal) or
// a float; any other text stays text.
rt::Any ResolvePlain(std::string_view text);

}  // namespace yyaml::detail
