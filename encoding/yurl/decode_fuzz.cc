// Decoding any input must not crash; what decodes must come back from
// encoding and decoding again, and every text must survive encoding.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "encoding/yurl/yurl.h"

namespace {

// Whether decoding s gives want.
bool DecodesTo(std::string_view s, std::string_view want) {
  const auto [decoded, err] = yurl::Decode(s);
  return !err && decoded == want;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (!DecodesTo(yurl::Encode(input), input)) __builtin_trap();
  const auto [decoded, err] = yurl::Decode(input);
  if (err) {
    if (!decoded.empty()) __builtin_trap();
    return 0;
  }
  if (!DecodesTo(yurl::Encode(decoded), decoded)) __builtin_trap();
  return 0;
}
