/*
 * Builds the User-Agent text on the first call and returns that same string from then on.
 */
#include "net/yclient/yclient.h"

#include "net/yipv4/yipv4.h"
#include "os/ybuild/ybuild.h"

namespace yclient {

const std::string& DefaultUserAgent() {
  static const std::string* agent = new std::string("YClient " + std::string(ybuild::kVersion) + " at " + yipv4::HostName());
  return *agent;
}

}  // namespace yclient
