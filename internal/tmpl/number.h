// Numeric constants of the template language, read as Go's template
// parser reads them (strconv's rules for every base, _ separators,
// floats, imaginary and complex constants, character constants).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "internal/rt/error.h"
#include "internal/tmpl/node.h"

namespace tmpl::detail {

rt::Result<std::unique_ptr<NumberNode>> ParseNumber(Pos pos, std::string_view text, bool is_char, bool is_complex);

// Go's strconv.ParseFloat(s, 64): nothing for bad syntax or overflow.
std::optional<double> ParseFloat(std::string_view s);

}  // namespace tmpl::detail
