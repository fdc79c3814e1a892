// Decoding any text must not crash and must end; a text whose every "&" is
// written as "&amp;" must decode to itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "os/yview/builtin_entities.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)yview::detail::DecodeHtmlEntities(text);
  std::string escaped;
  for (char c : text) {
    if (c == '&') escaped += "&amp;";
    else escaped += c;
  }
  if (yview::detail::DecodeHtmlEntities(escaped) != text) std::abort();
  return 0;
}
