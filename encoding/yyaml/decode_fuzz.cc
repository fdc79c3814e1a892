// Any bytes decode or fail without harm, and what decodes encodes and
// decodes again.
#include <cstdint>

#include "encoding/yyaml/yyaml.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto [m, err] = yyaml::Decode(rt::BytesOf(std::string_view(reinterpret_cast<const char*>(data), size)));
  if (err) return 0;
  auto [text, err2] = yyaml::Encode(m);
  if (err2) __builtin_trap();
  auto [again, err3] = yyaml::Decode(text);
  if (err3) __builtin_trap();
  return 0;
}
