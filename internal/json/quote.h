// Go string literals: strconv.Quote and strconv.Unquote for double-quoted
// text, used in error messages and struct tags.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace json::detail {

// strconv.Quote: printable characters as they are, others escaped.
std::string Quote(std::string_view s);

// The byte as Go's JSON scanner names it in messages: 'x', '\n', '\x01',
// '\'' or '"'; a byte above 0x7F is shown as the character of that code.
std::string QuoteChar(unsigned char c);

// strconv.Unquote of a double-quoted Go literal; nothing when malformed.
std::optional<std::string> Unquote(std::string_view s);

}  // namespace json::detail
