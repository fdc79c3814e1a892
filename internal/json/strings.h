// JSON strings: Go's unescaping when reading, and HTML escaping of JSON text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace json::detail {

// The text of a string literal the scanner checked (quotes included),
// escaped as the scanner says: escapes resolved, an undecodable byte or an
// unpaired surrogate escape as U+FFFD.
std::string StringText(std::string_view literal, bool escaped);

// Go's unquote of a string literal that was not checked: nothing when it is
// not one well-formed JSON string.
std::optional<std::string> UnquoteLiteral(std::string_view literal);

// Go's HTMLEscape: < > & U+2028 U+2029 written as escapes in JSON text.
void AppendHTMLEscaped(std::string& out, std::string_view json_text);

}  // namespace json::detail
