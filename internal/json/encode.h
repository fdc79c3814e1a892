// Writing JSON by Go's encoding/json rules.
#pragma once

#include <string>
#include <string_view>

#include "internal/rt/value.h"

namespace json::detail {

// Appends the compact, HTML-safe JSON form of v.
rt::error Encode(std::string& out, const rt::Value& v);

// Appends src, which must be one JSON value, without white space between
// tokens; with escape_html, < > & U+2028 U+2029 are written as escapes.
rt::error Compact(std::string& out, std::string_view src, bool escape_html);

// Appends compact JSON text with each element on a line of its own: every
// line after the first starts with prefix and one indent per level;
// empty objects and arrays stay "{}" and "[]".
void Indent(std::string& out, std::string_view compact, std::string_view prefix, std::string_view indent);

}  // namespace json::detail
