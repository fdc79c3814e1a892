// Pieces of the formatter shared by its source files: UTF-8 as Go reads it,
// quoting, float text and the order of map keys.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "internal/rt/value.h"

namespace rt::detail {

inline constexpr char32_t kRuneError = 0xFFFD;
inline constexpr char32_t kMaxRune = 0x10FFFF;

// The character at the start of s and its length in bytes. An undecodable
// byte (bad lead byte, short or overlong sequence, surrogate, beyond
// U+10FFFF) reads as U+FFFD of length 1; an empty s gives length 0.
struct DecodedRune {
  char32_t rune;
  std::size_t width;
};
DecodedRune DecodeRune(std::string_view s);

// Characters in s; each undecodable byte counts as one.
std::size_t RuneCount(std::string_view s);

// Appends r in UTF-8; surrogates and values beyond U+10FFFF become U+FFFD.
void AppendRune(std::string& dst, char32_t r);

// strconv.Quote (ascii_only: QuoteToASCII) appended to dst.
void AppendQuoted(std::string& dst, std::string_view s, bool ascii_only);
// strconv.QuoteRune (ascii_only: QuoteRuneToASCII) appended to dst.
void AppendQuotedRune(std::string& dst, char32_t r, bool ascii_only);
// Whether s can be written in back quotes unchanged.
bool CanBackquote(std::string_view s);

// strconv.AppendFloat for fmt 'e', 'E', 'f', 'g', 'G'.
void AppendFloat(std::string& dst, double f, char fmt, int prec, int bit_size);

// The order in which maps print their keys: numbers by value, texts
// bytewise, false before true, pointers by address, records and arrays
// element by element, interfaces nil first, then by type, then by value.
// Negative, zero or positive as a sorts before, with, or after b.
int CompareKeys(const Value& a, const Value& b);

}  // namespace rt::detail
