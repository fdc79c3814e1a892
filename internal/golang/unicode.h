// The Unicode classes Go's lexer and import checks use, as Go's unicode
// package defines them.
#pragma once

namespace golang {

bool IsUnicodeLetter(char32_t r);   // unicode.IsLetter: category L
bool IsUnicodeDigit(char32_t r);    // unicode.IsDigit: category Nd
bool IsUnicodeGraphic(char32_t r);  // unicode.IsGraphic: L, M, N, P, S, Zs
bool IsUnicodeSpace(char32_t r);    // unicode.IsSpace

}  // namespace golang
