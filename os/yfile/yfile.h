// File and folder services.
#pragma once

#include <string_view>

namespace yfile {

// Whether the file or folder at path exists and its information can be
// read (a link is followed). False for the empty path; never fails.
bool Exists(std::string_view path);

}  // namespace yfile
