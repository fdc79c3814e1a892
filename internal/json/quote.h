// Bytes named the way Go's JSON scanner names them in its messages.
#pragma once

#include <string>

namespace json::detail {

// The byte as Go's JSON scanner names it in messages: 'x', '\n', '\x01',
// '\'' or '"'; a byte above 0x7F is shown as the character of that code.
std::string QuoteChar(unsigned char c);

}  // namespace json::detail
