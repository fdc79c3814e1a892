// The comment-tag rewrite of generated protobuf Go code over arbitrary
// text: no crash, and text without a record is left as it is.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "cmd/yx/internal/cmd/gen_pb_internal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string out = cmd::genpb::doTagReplacement(text);
  if (text.find("type ") == std::string_view::npos && out != text) std::abort();
  return 0;
}
