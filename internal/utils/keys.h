// Key forms of framework options and the framework's debug switch.
#pragma once

#include <string>
#include <string_view>

namespace utils {

// The command-line form of an option key: "_" read as ".", lower case.
std::string FormatCmdKey(std::string_view key);
// The environment form of an option key: "." read as "_", upper case.
std::string FormatEnvKey(std::string_view key);

// Whether the option yx.debug turns the framework's internal log on: off
// when empty, "0" or "false", on for any other value. Read once.
bool IsDebugEnabled();

}  // namespace utils
