// The services read from arbitrary gRPC Go text: no crash, and every
// method has a name and a definition that begins with it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "cmd/yx/internal/cmd/gen_pb_internal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const cmd::genpb::generateCtrl& ctrl : cmd::genpb::parseControllerText(text, "greeter", "v1")) {
    for (const cmd::genpb::generateCtrlMethod& m : ctrl.Methods) {
      if (m.Name.empty() || !m.Definition.starts_with(m.Name)) std::abort();
    }
  }
  return 0;
}
