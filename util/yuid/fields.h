// The pieces ids are made of (inside this package only).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace yuid::detail {

// The id alphabet: the digits, then "a" to "z"; a character's value is its
// position.
inline constexpr std::string_view kAlphabet = "0123456789abcdefghijklmnopqrstuvwxyz";

// n in base 36 at the start of a field of width characters prefilled with
// "0"; digits beyond the width are dropped.
void PutField(std::uint64_t n, std::size_t width, char* field);
std::string Field(std::uint64_t n, std::size_t width);

// hash = hash * 65599 + byte for every byte, from 0, wrapping at 32 bits.
std::uint32_t Hash(std::span<const std::uint8_t> bytes);

// Fixed once per process: the hash of the hardware-address texts joined
// ("0000000" without any), and the process id; 7 and 4 characters.
const std::string& MachinePart();
const std::string& ProcessPart();

}  // namespace yuid::detail
