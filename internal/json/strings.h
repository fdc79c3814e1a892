// JSON strings: Go's escaping when writing and its unescaping when reading.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace json::detail {

// Appends s as a JSON string literal the way Go's encoder writes it:
// control characters escaped (\n \r \t or \u00XX), an undecodable byte as
// \ufffd, U+2028 and U+2029 escaped, and with escape_html also < > &.
void AppendQuoted(std::string& out, std::string_view s, bool escape_html);

// Appends the text of a string literal's contents (between its quotes),
// already checked by the scanner: escapes resolved, an undecodable byte or
// an unpaired surrogate escape as U+FFFD.
void AppendUnescaped(std::string& out, std::string_view contents);

// Go's unquote of a string literal that was not checked: nothing when it is
// not one well-formed JSON string.
std::optional<std::string> UnquoteLiteral(std::string_view literal);

// Go's HTMLEscape: < > & U+2028 U+2029 written as escapes in JSON text.
void AppendHTMLEscaped(std::string& out, std::string_view json_text);

}  // namespace json::detail
