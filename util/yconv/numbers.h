// Go's number texts (strconv's parsing rules) and the float-to-integer
// rules of the conversions, defined for every input.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace yconv::detail {

// strconv.ParseInt and ParseUint in base 10 or 16: the whole text, ParseInt
// with an optional sign; false on a syntax or range error.
bool ParseInt(std::string_view s, int base, std::int64_t& out);
bool ParseUint(std::string_view s, int base, std::uint64_t& out);
// strconv.ParseFloat(s, 64) with its error dropped: decimal and exponent
// forms, hexadecimal mantissas with a "p" exponent, "inf", "infinity" and
// "nan" in any case; 0 for a syntax error, an infinity beyond the range.
double ParseFloat(std::string_view s);

// Truncation toward zero; NaN is 0 and values beyond the range are the
// nearest limit.
std::int64_t FloatToInt64(double f);
// Below 2^63 through the signed integer (so -1.5 gives the bits of -1),
// from 2^63 with the top bit set; NaN is 0, 2^64 and above the maximum.
std::uint64_t FloatToUint64(double f);

// The shortest positional text that reads back as the same float of
// bit_size bits ("0.1", "1000000000000000000000", "NaN", "+Inf").
std::string FormatFloat(double f, int bit_size);
// Decimal text of an integer.
std::string FormatInt(std::int64_t i);
std::string FormatUint(std::uint64_t u);

}  // namespace yconv::detail
