// The source folder of the program's main function, as configuration
// searches it.
#pragma once

#include <string>

namespace ycfg::detail {

// yfile::MainPkgPath, or "" when that lies in the framework's own source
// tree: the framework's folders hold no configuration of the program, and
// a program built inside that tree (the framework's tools) would otherwise
// read its source folder wherever it runs.
std::string MainSourceFolder();

}  // namespace ycfg::detail
