// API and controller files of arbitrary text: no crash, and every item
// found names a method that the text holds, of the module given.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "cmd/yx/internal/cmd/gen_ctrl_internal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto check = [&](const rt::Result<cmd::genctrl::apiItems>& found) {
    if (found.err) std::abort();
    for (const cmd::genctrl::apiItem& item : found.value) {
      if (item.Module != "user" || item.MethodName.empty() || text.find(item.MethodName + "Req") == std::string_view::npos) {
        std::abort();
      }
      if (!item.Import.empty() && text.find(item.Import) == std::string_view::npos) std::abort();
    }
  };
  check(cmd::genctrl::ApiItemsOfSource(text, {"", "user", "v1", ""}));
  check(cmd::genctrl::HandledItemsOfController(text, "user"));
  return 0;
}
