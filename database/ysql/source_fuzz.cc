// Reading any text as a SQLite source must not crash; a source it accepts
// reads back the same from its plain form, and every text survives query
// escaping.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "database/ysql/sqlite_source.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  auto [source, err] = ysql::ParseSqliteSource(input);
  if (!err) {
    auto [again, aerr] = ysql::ParseSqliteSource(source.String());
    if (aerr || again.path != source.path || again.pragmas != source.pragmas || again.uri != source.uri) {
      __builtin_trap();
    }
  }
  auto [back, uerr] = ysql::QueryUnescape(ysql::QueryEscape(input));
  if (uerr || back != input) __builtin_trap();
  return 0;
}
