// The Unicode classes Go's lexer and import checks use, as Go 1.19's
// unicode package (Unicode 13.0) defines them.
#pragma once

namespace golang {

bool IsUnicodeLetter(char32_t r);   // unicode.IsLetter: category L
bool IsUnicodeDigit(char32_t r);    // unicode.IsDigit: category Nd
bool IsUnicodeGraphic(char32_t r);  // unicode.IsGraphic: L, M, N, P, S, Zs
bool IsUnicodeSpace(char32_t r);    // unicode.IsSpace
bool IsUnicodePrint(char32_t r);    // strconv.IsPrint: L, M, N, P, S and the ASCII space

}  // namespace golang
