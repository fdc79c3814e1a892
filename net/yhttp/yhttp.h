// What the framework's HTTP server sets up when the program starts; the
// server itself is not part of this program.
//
//   if (!yhttp::SupportedMethods().contains(method)) { ... }
//   return yhttp::ErrNeedJsonBody();
#pragma once

#include <set>
#include <string>

#include "internal/rt/error.h"

namespace yhttp {

// GET, PUT, POST, DELETE, PATCH, HEAD, CONNECT, OPTIONS and TRACE.
const std::set<std::string, std::less<>>& SupportedMethods();
// The request headers cross-origin requests may send by default.
const std::set<std::string, std::less<>>& DefaultAllowHeaders();
// "the request body content should be JSON format", with CodeInvalidRequest.
const rt::error& ErrNeedJsonBody();

}  // namespace yhttp
