// The one way this package's messages reach the tool's logger.
#pragma once

#include <string_view>

namespace utils {

// Prints one message through the tool's logger, at no level.
void Print(std::string_view message);

}  // namespace utils
