// Style sheet text: decoding its escapes, and the escapers of values written
// into style.
#pragma once

#include <string>
#include <string_view>

namespace tmpl::html {

// s with its CSS escapes ("\\41 ", "\\\"") decoded.
std::string DecodeCSS(std::string_view s);

bool IsHex(char c);

// Escapes a text for a CSS string or a quoted url(...).
std::string EscapeCSS(std::string_view s);
// A property value as it is when it cannot break out of the value or run
// script; "ZgotmplZ" otherwise.
std::string FilterCSSValue(std::string_view s);

}  // namespace tmpl::html
