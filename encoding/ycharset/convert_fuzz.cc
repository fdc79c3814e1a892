// Any bytes read in any character set give UTF-8 without harm, and the
// result written back either converts or fails cleanly.
#include <cstdint>
#include <string_view>

#include "encoding/ycharset/ycharset.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static constexpr std::string_view kSets[] = {"HZ-GB-2312", "GBK", "UTF-16", "Shift_JIS", "ISO-2022-JP", "BIG5"};
  if (size == 0) return 0;
  const std::string_view set = kSets[data[0] % std::size(kSets)];
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  auto [utf8, err] = ycharset::Convert("UTF-8", set, text);
  if (err) __builtin_trap();
  auto [back, err2] = ycharset::Convert(set, "UTF-8", utf8);
  (void)back;
  (void)err2;
  return 0;
}
