// Pieces of the formatter shared by its source files: quoting and float text.
#pragma once

#include <cstddef>
#include <string_view>

#include "internal/rt/format_buffer.h"
#include "internal/rt/value.h"

namespace rt::detail {

// strconv.Quote (ascii_only: QuoteToASCII) appended to dst.
void AppendQuoted(FmtBuffer& dst, std::string_view s, bool ascii_only);
// strconv.QuoteRune (ascii_only: QuoteRuneToASCII) appended to dst.
void AppendQuotedRune(FmtBuffer& dst, char32_t r, bool ascii_only);
// Whether s can be written in back quotes unchanged.
bool CanBackquote(std::string_view s);

// strconv.AppendFloat for fmt 'b', 'e', 'E', 'f', 'g', 'G', 'x', 'X'.
void AppendFloat(FmtBuffer& dst, double f, char fmt, int prec, int bit_size);

}  // namespace rt::detail
