// Any input parses or fails with an error, never crashes.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "text/ystr/ystr.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto [map, err] = ystr::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
  if (err && !map.IsNil()) __builtin_trap();
  return 0;
}
