// Decoding any input in every alphabet, padded or not, must not crash; what
// decodes must encode to the canonical form, which decodes to the same bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "encoding/ybase64/ybase64.h"

namespace {

void RoundTrip(const ybase64::Encoding& encoding, std::string_view input) {
  const auto [bytes, err] = encoding.Decode(input);
  if (bytes.Len() > encoding.DecodedLen(input.size())) __builtin_trap();
  if (err) return;
  const std::string canonical = encoding.EncodeToString(rt::View(bytes));
  if (canonical.size() != encoding.EncodedLen(bytes.Len())) __builtin_trap();
  const auto [again, err_again] = encoding.Decode(canonical);
  if (err_again || rt::View(again) != rt::View(bytes)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  for (const ybase64::Encoding* encoding : {&ybase64::StdEncoding(), &ybase64::URLEncoding(),
                                            &ybase64::RawStdEncoding(), &ybase64::RawURLEncoding()}) {
    RoundTrip(*encoding, input);
  }
  const auto [bytes, err] = ybase64::DecodeString(input);
  const auto [std_bytes, std_err] = ybase64::StdEncoding().Decode(input);
  if (!err != !std_err || rt::View(bytes) != rt::View(std_bytes)) __builtin_trap();
  return 0;
}
