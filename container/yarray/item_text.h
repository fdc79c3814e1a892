// The text form of the sorted arrays' items.
#pragma once

#include <string>
#include <string_view>

namespace yarray::detail {

// A numeric text bare, any other between double quotes with quotes and
// backslashes escaped.
void AppendItemText(std::string& out, std::string_view text);

}  // namespace yarray::detail
