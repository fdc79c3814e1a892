// Reading any text as a MySQL source must not crash; a source it accepts
// reads back the same from its written form.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "database/ysql/mysql_source.h"

namespace {

// Compares the parts as written and the values read from them. Only database_at is left out: it is
// an offset into the parsed text, not a part of the source.
bool Same(const ysql::MysqlSource& a, const ysql::MysqlSource& b) {
  return a.has_user == b.has_user && a.user == b.user && a.password == b.password && a.has_password == b.has_password &&
         a.protocol == b.protocol && a.address == b.address && a.has_address == b.has_address &&
         a.database == b.database && a.options == b.options && a.host == b.host && a.port == b.port &&
         a.socket == b.socket && a.charset == b.charset && a.loc == b.loc && a.parse_time == b.parse_time &&
         a.connect_timeout == b.connect_timeout && a.read_timeout == b.read_timeout &&
         a.write_timeout == b.write_timeout;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  auto [source, err] = ysql::ParseMysqlSource(input);
  // Refusing a text is a valid outcome; only accepted sources must survive the round trip.
  if (err) return 0;
  const std::string written = source.String();
  auto [again, aerr] = ysql::ParseMysqlSource(written);
  // The written form must be accepted, give equal fields and write itself again byte for byte. The
  // trap ends the process, which the fuzzer records as a crash.
  if (aerr || !Same(source, again) || again.String() != written) __builtin_trap();
  return 0;
}
