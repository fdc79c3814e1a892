// Number texts read the way Go's strconv reads them.
#pragma once

#include <cstdint>
#include <string_view>

#include "internal/rt/error.h"

namespace json::detail {

enum class ParseStatus { kOk, kSyntax, kRange };

// strconv.ParseInt(s, 10, 64): an optional sign and decimal digits; out of
// range, the nearest limit and kRange.
ParseStatus ParseInt64(std::string_view s, std::int64_t* out);
// strconv.ParseUint(s, 10, 64): decimal digits only.
ParseStatus ParseUint64(std::string_view s, std::uint64_t* out);
// strconv.ParseFloat(s, bits) for bits 32 or 64, correctly rounded; too
// large is an infinity and kRange, too small is zero.
ParseStatus ParseFloat(std::string_view s, int bits, double* out);

// strconv's *NumError text: `strconv.ParseInt: parsing "x": invalid syntax`.
rt::error NumError(std::string_view func, std::string_view s, ParseStatus status);

// Whether s is a JSON number literal.
bool IsValidNumber(std::string_view s);

}  // namespace json::detail
