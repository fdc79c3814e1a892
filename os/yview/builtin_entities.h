// HTML character references: the table of named ones and the decoding of
// every kind in a text.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace yview::detail {

struct NamedReference {
  std::string_view name;
  std::string_view text;
};

// Sorted by name, byte by byte.
std::span<const NamedReference> NamedReferences();

// s with its named, decimal and hexadecimal character references decoded
// as a browser reads text between tags; an "&" that starts none stays.
std::string DecodeHtmlEntities(std::string_view s);

}  // namespace yview::detail
