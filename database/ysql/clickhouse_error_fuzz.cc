// Any body read as a server error must not crash the parser; a code it
// finds is the number after "Code: ", and the message is part of the body.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "database/ysql/clickhouse_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  auto e = ysql::ParseClickhouseError(input);
  if (e) {
    if (e->code < 0 || input.find("Code: " + std::to_string(e->code)) == std::string_view::npos) __builtin_trap();
    if (input.find(e->message) == std::string_view::npos) __builtin_trap();
  }
  (void)ysql::ClickhouseResponseError(500, input);
  return 0;
}
