// The framework requirement read from arbitrary go.mod text: no crash, and
// a version found is text of the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "cmd/yx/internal/cmd/version.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string version = cmd::RequiredYondoVersion(text);
  if (!version.empty() && text.find(version) == std::string_view::npos) std::abort();
  return 0;
}
