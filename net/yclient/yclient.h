// What the framework's HTTP client sets up when the program starts; the
// client itself is not part of this program.
//
//   request.SetHeader("User-Agent", yclient::DefaultUserAgent());
#pragma once

#include <string>

namespace yclient {

// "YClient <framework version> at <host name>".
const std::string& DefaultUserAgent();

}  // namespace yclient
