// The properties text format itself: its logical lines, separators and
// escapes.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/rt/error.h"

namespace yproperties::detail {

// The key and value pairs of the text, in the order of each key's first
// line, a later value of a key replacing the earlier one. Fails on a
// malformed \u escape.
rt::Result<std::vector<std::pair<std::string, std::string>>> Parse(std::string_view text);

// The key or the value escaped so that Parse reads it back.
std::string EscapeKey(std::string_view key);
std::string EscapeValue(std::string_view value);

}  // namespace yproperties::detail
