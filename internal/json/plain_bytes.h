// The bytes of a JSON string that need no attention: all but control
// characters, bytes above 0x7F, the quote and the backslash. The scanner
// and the unescaping of texts both move past them eight at a time.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace json::detail {

struct PlainTable {
  bool plain[256];
  constexpr PlainTable() : plain() {
    for (int c = 0x20; c < 0x80; ++c) plain[c] = c != '"' && c != '\\';
  }
};
inline constexpr PlainTable kPlain;

// The index of the first byte from i on that needs attention, or the end
// of s. In a word of eight that holds one, the lowest flag of the tests
// below marks the first such byte exactly.
inline std::size_t PlainEnd(std::string_view s, std::size_t i) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
  const auto zero_bytes = [](std::uint64_t v) { return (v - kOnes) & ~v & kHighs; };
  for (; i + 8 <= s.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, s.data() + i, 8);
    const std::uint64_t flags = ((w - kOnes * 0x20) & ~w & kHighs) | (w & kHighs) | zero_bytes(w ^ (kOnes * '"')) |
                                zero_bytes(w ^ (kOnes * '\\'));
    if (flags) return i + static_cast<std::size_t>(std::countr_zero(flags)) / 8;
  }
  while (i < s.size() && kPlain.plain[static_cast<unsigned char>(s[i])]) ++i;
  return i;
}

}  // namespace json::detail
