// Reading any text as a PostgreSQL source must not crash; a source it
// accepts reads back the same pairs from its plain form, and every value
// written for a source reads back as itself.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "database/ysql/pg_source.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  auto [source, err] = ysql::ParsePgSource(input);
  if (!err) {
    auto [again, aerr] = ysql::ParsePgSource(source.String());
    if (aerr || again.pairs != source.pairs) __builtin_trap();
  }
  auto [one, oerr] = ysql::ParsePgSource("k=" + ysql::PgSourceValue(input));
  if (oerr || one.pairs.size() != 1 || one.pairs[0].second != input) __builtin_trap();
  return 0;
}
