// Reading any text as a ClickHouse source must not crash; a source it
// accepts reads back the same from its plain form.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "database/ysql/clickhouse_source.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  auto [source, err] = ysql::ParseClickhouseSource(input);
  if (err) return 0;
  const std::string written = source.String();
  auto [again, aerr] = ysql::ParseClickhouseSource(written);
  if (aerr || again.user != source.user || again.password != source.password || again.host != source.host ||
      again.port != source.port || again.database != source.database || again.debug != source.debug ||
      again.settings != source.settings || again.String() != written) {
    __builtin_trap();
  }
  return 0;
}
