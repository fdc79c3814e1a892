// Any body read as a server error must not crash the parser; a code it
// finds is not negative, and the message is part of the body.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "database/ysql/clickhouse_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  auto e = ysql::ParseClickhouseError(input);
  if (e) {
    if (e->code < 0) __builtin_trap();
    if (input.find(e->message) == std::string_view::npos) __builtin_trap();
  }
  (void)ysql::ClickhouseResponseError(500, input);
  return 0;
}
