// UTF-8 as Go reads it: every byte that does not begin a valid sequence is
// one replacement character (U+FFFD) of width 1.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace rt {

inline constexpr char32_t kRuneError = 0xFFFD;
inline constexpr char32_t kMaxRune = 0x10FFFF;
inline constexpr std::size_t kMaxRuneBytes = 4;

// A character read from a text and the number of bytes it took.
struct DecodedRune {
  char32_t value;
  std::size_t width;
};

// The character at the start of s. A byte that does not begin a valid
// sequence (bad lead byte, short or overlong sequence, surrogate, beyond
// U+10FFFF) reads as U+FFFD of width 1; an empty s gives width 0.
DecodedRune DecodeRune(std::string_view s);
// The character at the end of s, read as DecodeRune would read it from its
// first byte; an undecodable last byte reads as U+FFFD of width 1.
DecodedRune DecodeLastRune(std::string_view s);
// The characters of s, each undecodable byte one U+FFFD.
std::u32string DecodeRunes(std::string_view s);
// Writes r in UTF-8 to dst (room for kMaxRuneBytes) and returns the number
// of bytes; surrogates and values beyond U+10FFFF become U+FFFD.
std::size_t EncodeRune(char* dst, char32_t r);
// Appends r as EncodeRune writes it.
void AppendRune(std::string& dst, char32_t r);
std::string EncodeRunes(std::u32string_view runes);
// Number of characters in s.
std::size_t RuneCount(std::string_view s);

}  // namespace rt
