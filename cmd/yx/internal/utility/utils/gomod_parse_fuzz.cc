// The go.mod reader over arbitrary text: no crash, and a result without an
// error holds only requirements with a version.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "cmd/yx/internal/utility/utils/gomod_parse.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto [mod, err] = utils::ParseGoMod(text);
  if (!err) {
    for (const utils::GoModRequire& r : mod.Require) {
      if (r.Version.empty()) std::abort();
    }
  }
  return 0;
}
