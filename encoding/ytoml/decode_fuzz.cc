// Any bytes decode or fail without harm, and what decodes encodes and
// decodes again.
#include <cstdint>

#include "encoding/ytoml/ytoml.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto [m, err] = ytoml::Decode(rt::BytesOf(std::string_view(reinterpret_cast<const char*>(data), size)));
  if (err) return 0;
  auto [text, err2] = ytoml::Encode(m);
  if (err2) return 0;
  auto [again, err3] = ytoml::Decode(text);
  if (err3) __builtin_trap();
  return 0;
}
