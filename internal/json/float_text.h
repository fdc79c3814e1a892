// Floating-point numbers as Go's JSON encoder writes them.
#pragma once

#include <string>

#include "internal/rt/error.h"

namespace json::detail {

// Appends f with the fewest digits that read back to the same float of
// the given width (32 or 64): plain decimal form unless the magnitude is
// below 1e-6 or from 1e21 up, then exponent form with "e-7" rather than
// "e-07". NaN and the infinities are an UnsupportedValueError.
rt::error AppendFloat(std::string& out, double f, int bits);

}  // namespace json::detail
