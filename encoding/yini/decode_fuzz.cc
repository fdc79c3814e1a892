// Any bytes decode or fail without harm, and what decodes encodes.
#include <cstdint>
#include <cstdlib>

#include "encoding/yini/yini.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto [m, err] = yini::Decode(rt::BytesOf(std::string_view(reinterpret_cast<const char*>(data), size)));
  if (err) return 0;
  auto [text, err2] = yini::Encode(m);
  if (err2) std::abort();
  return 0;
}
