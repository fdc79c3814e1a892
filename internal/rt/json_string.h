// Texts as JSON string literals, written the way Go's JSON encoder writes
// them. The JSON codec and error values (which the codec itself reports)
// both need it.
#pragma once

#include <string>
#include <string_view>

namespace rt {

// Appends s as a JSON string literal: control characters escaped (\n \r \t
// or \u00XX), an undecodable byte as \ufffd, U+2028 and U+2029 escaped, and
// with escape_html also < > &.
void AppendJSONString(std::string& out, std::string_view s, bool escape_html);

}  // namespace rt
