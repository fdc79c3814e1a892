// The rows read from arbitrary go env output: no crash, and every row is a
// name and a value, both text of the input (trimming may leave a name
// empty: bytes that are no UTF-8 are trimmed as U+FFFD).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "cmd/yx/internal/cmd/env.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto [rows, err] = cmd::GoEnvRows(text);
  if (err) return 0;
  for (const rt::Strings& row : rows) {
    if (row.Len() != 2) std::abort();
    if (text.find(row[0]) == std::string_view::npos || text.find(row[1]) == std::string_view::npos) std::abort();
  }
  return 0;
}
