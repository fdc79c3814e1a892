// The all-yes switch: with -y on the command line the questions of this run
// and of every child run of the tool are answered yes without asking.
//
//   allyes::Init();                // at start: -y sets YX_CLI_ALL_YES=1
//   if (!allyes::Check()) answer = ycmd::Scan("continue? [y/n]: ");
#pragma once

#include <string_view>

namespace allyes {

// The environment variable that holds the switch, so child processes
// inherit it.
inline constexpr std::string_view kEnvName = "YX_CLI_ALL_YES";

namespace detail {
// The variable Init sets; tests put a name here that cannot be set.
inline std::string_view initEnvName = kEnvName;
}  // namespace detail

// Sets YX_CLI_ALL_YES to "1" when the process command line carries the
// option y, with or without a value; panics with the error when the
// variable cannot be set.
void Init();
// Whether YX_CLI_ALL_YES holds exactly "1".
bool Check();

}  // namespace allyes
