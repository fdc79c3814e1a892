// Any input must inflate without a crash; what inflates must gzip again to
// a stream that inflates to the same bytes, and a bound below its size must
// stop the inflation with an error.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "encoding/ycompress/ycompress.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  auto [plain, err] = ycompress::UnGzipWithLimit(input, 64 << 20);
  if (err) return 0;
  auto [again, gzip_err] = ycompress::Gzip(plain, ycompress::BestSpeed);
  if (gzip_err) __builtin_trap();
  auto [back, back_err] = ycompress::UnGzip(again);
  if (back_err || rt::View(back) != rt::View(plain)) __builtin_trap();
  if (plain.Len() > 0) {
    auto [cut, cut_err] = ycompress::UnGzipWithLimit(input, plain.Len() - 1);
    if (!cut_err || !cut.IsNil()) __builtin_trap();
  }
  return 0;
}
