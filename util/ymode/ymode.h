// The run mode of the program: "develop", "product" or the text of the
// framework option yx.ymode.
//
//   if (ymode::IsDevelop()) { ... }   // ymode::Mode() is "develop", "product" or yx.ymode
#pragma once

#include <string>

namespace ymode {

// The option yx.ymode when it is not empty; else, in a build with
// assertions (no NDEBUG), "develop" when this package's source file is
// still where it was built (a developer's machine); else "product". A
// release build is never in develop mode by path, even where it was built.
// Decided on the first call; it stays for the process.
const std::string& Mode();

bool IsDevelop();

}  // namespace ymode
