// Any bytes read as XML give JSON or fail without harm.
#include <cstdint>

#include "encoding/yxml/yxml.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto [json, err] = yxml::ToJson(rt::BytesOf(std::string_view(reinterpret_cast<const char*>(data), size)));
  (void)json;
  (void)err;
  return 0;
}
