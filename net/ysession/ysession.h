// What the framework's session storage sets up when the program starts;
// the storage itself is not part of this program.
//
//   std::string folder = ysession::DefaultStorageFilePath();   // <temp>/ysessions
#pragma once

#include <string>

#include "internal/rt/error.h"

namespace ysession {

// "this feature is disabled in this storage", with CodeNotSupported.
const rt::error& ErrorDisabled();
// The folder for session files: "ysessions" in the temporary folder.
const std::string& DefaultStorageFilePath();

}  // namespace ysession
