// A value written as a ClickHouse literal and sent back the way the server
// writes it in TabSeparatedWithNamesAndTypes decodes to itself; any body
// given to the decoder must not crash it.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "database/ysql/clickhouse_literal.h"
#include "database/ysql/clickhouse_tsv.h"

namespace {

// The TabSeparated field of the value: the inside of a text literal is the
// text as the server escapes it; a number is its literal.
std::string Field(const ysql::Value& v) {
  std::string literal = ysql::ClickhouseLiteral(v);
  if (std::holds_alternative<std::string>(v)) return literal.substr(1, literal.size() - 2);
  return literal;
}

void RoundTrip(const char* type, const ysql::Value& v) {
  const std::string body = "v\n" + std::string(type) + "\n" + Field(v) + "\n";
  auto [table, err] = ysql::DecodeClickhouseTsv(body);
  if (err || table.rows.size() != 1 || table.rows[0].size() != 1) __builtin_trap();
  const ysql::Value& got = table.rows[0][0];
  if (const auto* d = std::get_if<double>(&v); d && std::isnan(*d)) {
    if (!std::holds_alternative<double>(got) || !std::isnan(std::get<double>(got))) __builtin_trap();
    return;
  }
  if (got != v) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  (void)ysql::DecodeClickhouseTsv(input);
  RoundTrip("String", std::string(input));
  if (size >= 8) {
    std::int64_t i = 0;
    std::uint64_t u = 0;
    double d = 0;
    std::memcpy(&i, data, 8);
    std::memcpy(&u, data, 8);
    std::memcpy(&d, data, 8);
    RoundTrip("Int64", i);
    RoundTrip("UInt64", u);
    RoundTrip("Float64", d);
  }
  return 0;
}
