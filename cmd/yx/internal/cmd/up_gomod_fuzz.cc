// The go.mod line readers of up, fix and version over arbitrary text: no
// crash, every requirement found names a framework module and is text of
// its line, and reading the lines one by one gives what the whole text gives.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cmd/yx/internal/cmd/up.h"
#include "cmd/yx/internal/cmd/version.h"
#include "cmd/yx/internal/settings/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string prefix = std::string(settings::ModulePath()) + "/";
  const std::vector<cmd::Package> packages = cmd::RequiredPackages(text);
  std::size_t next = 0;
  for (std::string_view rest = text; !rest.empty();) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    const std::optional<cmd::Package> p = cmd::RequiredPackage(line);
    if (!p) continue;
    if (next >= packages.size() || !(packages[next++] == *p)) std::abort();
    if (!p->Name.starts_with(prefix) || p->Version.empty() || line.find(p->Name) == std::string_view::npos ||
        line.find(p->Version) == std::string_view::npos || p->Version.find(' ') != std::string::npos) {
      std::abort();
    }
  }
  if (next != packages.size()) std::abort();
  const std::string version = cmd::RequiredYondoVersion(text);
  if (!version.empty() && text.find(version) == std::string_view::npos) std::abort();
  return 0;
}
