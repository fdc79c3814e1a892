/*
 * Holds the table of build targets and the test that narrows it. A build keeps the pairs whose
 * system and architecture both pass their filters, so an unlisted name such as "nope" selects
 * nothing instead of raising an error.
 */
#include "cmd/yx/internal/cmd/build_platforms.h"

#include <algorithm>

namespace cmd {

const std::vector<Platform>& BuildPlatforms() {
  // Built on the first call and never freed, so the returned reference stays valid until the
  // process ends.
  static const auto* const platforms = new std::vector<Platform>{
      {"darwin", "amd64"},   {"darwin", "arm64"},   {"ios", "amd64"},       {"ios", "arm64"},
      {"freebsd", "386"},    {"freebsd", "amd64"},  {"freebsd", "arm"},     {"linux", "386"},
      {"linux", "amd64"},    {"linux", "arm"},      {"linux", "arm64"},     {"linux", "ppc64"},
      {"linux", "ppc64le"},  {"linux", "mips"},     {"linux", "mipsle"},    {"linux", "mips64"},
      {"linux", "mips64le"}, {"netbsd", "386"},     {"netbsd", "amd64"},    {"netbsd", "arm"},
      {"openbsd", "386"},    {"openbsd", "amd64"},  {"openbsd", "arm"},     {"windows", "386"},
      {"windows", "amd64"},  {"android", "arm"},    {"dragonfly", "amd64"}, {"plan9", "386"},
      {"plan9", "amd64"},    {"solaris", "amd64"},
  };
  return *platforms;
}

bool PassesFilter(const rt::Strings& filter, const std::string& value) {
  // The position of "all" matters: {"all", "linux"} passes everything, {"linux", "all"} does not
  // pass "darwin".
  if (filter.Empty() || filter[0] == "all") return true;
  return std::find(filter.begin(), filter.end(), value) != filter.end();
}

}  // namespace cmd
