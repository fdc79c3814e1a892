// Calls that pass through a second source file, so that the tests can see
// its frames and filter them out by name.
#include <functional>
#include <string>
#include <vector>

#include "debug/ydebug/ydebug.h"

int relay_line = 0;

ydebug::CallerInfo RelayCaller(const rt::Strings& filters, int skip) {
  relay_line = __LINE__; return ydebug::CallerWithFilter(filters, skip);
}

std::string RelayStack(const rt::Strings& filters, int skip) {
  relay_line = __LINE__; return ydebug::StackWithFilters(filters, skip);
}
