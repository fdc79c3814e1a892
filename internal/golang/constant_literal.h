// The values of Go's literal forms: integers (decimal, 0x, 0o, 0b, legacy
// octal, with "_"), decimal and hexadecimal floats, imaginary literals,
// runes and interpreted or raw strings with their escapes.
#pragma once

#include <string_view>

#include "internal/golang/constant_type.h"

namespace golang {

enum class LiteralForm { Int, Float, Imag, Char, String };

// The untyped constant that the literal text denotes. Throws ConstError
// for a malformed literal or one too large for exact arithmetic.
Operand LiteralValue(LiteralForm form, std::string_view text);

// The text of a Go string literal ("..." with escapes, or `...`).
// Throws ConstError when it is malformed.
std::string UnquoteString(std::string_view text);

}  // namespace golang
