// Reading any text as a SQL Server or Oracle source must not crash. A SQL
// Server source it accepts reads back the same pairs when written again
// with its quoting, and every connection string made reads back with the
// password it was given; user, password and service of an Oracle address
// (escaped as a URL) arrive unchanged in the connection string.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "database/ysql/odbc_source.h"

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The value of key in a connection string that must read.
std::string Get(const std::string& connection_string, const std::string& key) {
  auto [pairs, err] = ysql::ParseOdbcConnectionString(connection_string);
  if (err) __builtin_trap();
  std::string value;
  for (const auto& [k, v] : pairs) {
    if (Lower(k) == Lower(key)) value = v;
  }
  return value;
}

std::string Escaped(std::string_view s) {
  std::string out;
  for (unsigned char c : s) {
    static const char* hex = "0123456789ABCDEF";
    out += '%';
    out += hex[c >> 4];
    out += hex[c & 15];
  }
  return out;
}

void SqlServer(std::string_view input) {
  auto [pairs, err] = ysql::ParseSqlServerSource(input);
  if (err) return;
  std::string written;
  for (const auto& [k, v] : pairs) written += k + "=" + ysql::SqlServerSourceValue(v) + ";";
  auto [again, aerr] = ysql::ParseSqlServerSource(written);
  if (aerr || again != pairs) __builtin_trap();
  auto [odbc, oerr] = ysql::SqlServerOdbcSource(input);
  if (oerr) return;
  std::string password;
  for (const auto& [k, v] : pairs) {
    if (Lower(k) == "password" || Lower(k) == "pwd") password = v;
  }
  if (Get(odbc.connection_string, "PWD") != password) __builtin_trap();
}

void Oracle(std::string_view input) {
  (void)ysql::OracleOdbcSource(input);
  // Three parts apart by NUL bytes: user, password, service.
  std::string parts[3];
  std::size_t at = 0;
  for (char c : input) {
    if (c == '\0' && at < 2) {
      ++at;
    } else {
      parts[at] += c;
    }
  }
  const std::string url = "oracle://" + Escaped(parts[0]) + ":" + Escaped(parts[1]) + "@db:1521/" + Escaped(parts[2]);
  auto [odbc, err] = ysql::OracleOdbcSource(url);
  if (err) __builtin_trap();
  if (Get(odbc.connection_string, "UID") != parts[0] || Get(odbc.connection_string, "PWD") != parts[1] ||
      Get(odbc.connection_string, "DBQ") != "db:1521" + (parts[2].empty() ? "" : "/" + parts[2])) {
    __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  if ((data[0] & 1) != 0) {
    SqlServer(input);
  } else {
    Oracle(input);
  }
  return 0;
}
