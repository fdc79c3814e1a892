// UTF-8 as Go reads it: an undecodable byte is one replacement character.
#pragma once

#include <string>
#include <string_view>

namespace json::detail {

inline constexpr char32_t kRuneError = 0xFFFD;

struct DecodedRune {
  char32_t rune;
  int size;  // bytes used; 1 for an undecodable byte (rune is U+FFFD)
};

// Go's utf8.DecodeRune on a non-empty text: a byte that does not start a
// complete, shortest, non-surrogate sequence decodes as U+FFFD of size 1.
DecodedRune DecodeRune(std::string_view s);

// Appends the UTF-8 form of r; surrogates and values beyond U+10FFFF
// become U+FFFD.
void AppendRune(std::string& out, char32_t r);

// Go's bytes.EqualFold: equal under Unicode simple case folding.
bool EqualFold(std::string_view a, std::string_view b);

}  // namespace json::detail
