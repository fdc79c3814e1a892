// Any text read as a duration or as a time (of any shape, by a letter
// format, by a layout) must not crash. A duration that reads prints in Go's
// form, which reads back to the same span; a time that reads prints in UTC
// by a layout that reads back to the same instant.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "os/ytime/ytime.h"

namespace {

const std::string kRFC3339Nano = "2006-01-02T15:04:05.999999999Z07:00";

void CheckDuration(std::string_view text) {
  const auto [d, err] = ytime::ParseDuration(text);
  if (err) return;
  const auto [again, err_again] = ytime::ParseStdDuration(d.String());
  if (err_again || again.v != d.v) __builtin_trap();
}

void CheckTime(std::string_view text) {
  const auto [t, err] = ytime::StrToTime(text);
  if (err || t.Year() < 0 || t.Year() > 9999) return;  // RFC 3339 has four-digit years only
  const auto [again, err_again] = ytime::StrToTimeLayout(t.UTC().Layout(kRFC3339Nano), kRFC3339Nano);
  if (err_again || !again.Equal(t)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  CheckDuration(input);
  CheckTime(input);
  // Up to the first zero byte a format or layout, after it the text.
  const std::size_t zero = input.find('\0');
  if (zero != std::string_view::npos) {
    const std::string_view format = input.substr(0, zero);
    const std::string_view text = input.substr(zero + 1);
    (void)ytime::StrToTimeFormat(text, format);
    (void)ytime::StrToTimeLayout(text, format);
  }
  return 0;
}
