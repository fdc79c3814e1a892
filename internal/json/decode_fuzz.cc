// Decoding any input into an interface value must not crash; what decodes
// must be valid JSON and must survive a round trip: encoded and decoded
// again it is the same value, and encoding that gives the same text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "internal/json/json.h"
#include "internal/rt/rt.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const rt::Bytes input = rt::BytesOf(std::string_view(reinterpret_cast<const char*>(data), size));
  rt::Any value;
  if (json::Unmarshal(input, &value)) return 0;
  if (!json::Valid(input)) __builtin_trap();

  const auto [text, err] = json::Marshal(value);
  if (err) __builtin_trap();
  rt::Any again;
  if (json::Unmarshal(text, &again)) __builtin_trap();
  if (rt::Sprintf("%#v", again) != rt::Sprintf("%#v", value)) __builtin_trap();
  const auto [text_again, err_again] = json::Marshal(again);
  if (err_again || rt::View(text_again) != rt::View(text)) __builtin_trap();
  return 0;
}
