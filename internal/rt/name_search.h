// Finding an entry by name in a list sorted by name (method tables, the
// field index): entries carry the first 8 bytes of their names as a
// number, ordered as the names are, so the search compares whole names
// only when those agree.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace rt::detail {

// The first 8 bytes of the name, big-endian and zero-padded.
inline std::uint64_t NamePrefix(std::string_view name) {
  unsigned char bytes[8] = {};
  std::memcpy(bytes, name.data(), std::min<std::size_t>(name.size(), 8));
  std::uint64_t prefix;
  std::memcpy(&prefix, bytes, sizeof prefix);
  if constexpr (std::endian::native == std::endian::little) prefix = __builtin_bswap64(prefix);
  return prefix;
}

// The entry named name in sorted (byte-wise by name; E has name and
// name_prefix), or null.
template <class E>
const E* FindByName(std::span<const E> sorted, std::string_view name) {
  if (sorted.empty()) return nullptr;
  const std::uint64_t prefix = NamePrefix(name);
  // Names of up to 8 bytes (identifiers, no NUL) are equal when their
  // prefixes and lengths are.
  auto before = [&](const E& e) {
    if (e.name_prefix != prefix) return e.name_prefix < prefix;
    return e.name.size() <= 8 && name.size() <= 8 ? e.name.size() < name.size() : e.name < name;
  };
  auto it = std::partition_point(sorted.begin(), sorted.end(), before);
  if (it == sorted.end() || it->name_prefix != prefix || it->name.size() != name.size()) return nullptr;
  return name.size() <= 8 || it->name == name ? &*it : nullptr;
}

}  // namespace rt::detail
