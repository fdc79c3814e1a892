// The sources of the ODBC adapter's two dialects, each read into an ODBC
// connection string and the connection settings that have no key in one.
//
//   ysql::SqlServerSourceValue("p;w");  // "\"p;w\"": quoted, so ";" starts no key
//   auto [s, err] = ysql::SqlServerOdbcSource("user id=sa;password=p;server=h;port=1433;database=d;encrypt=disable");
//   s.connection_string;  // DRIVER={FreeTDS};SERVER=h;PORT=1433;UID=sa;PWD=p;DATABASE=d;TDS_Version=7.4;
//                         // ClientCharset=UTF-8;Encryption=off
//   auto [o, err2] = ysql::OracleOdbcSource("oracle://scott:tiger@db:1521/orcl?CONNECTION%20TIMEOUT=60");
//   o.connection_string;  // DRIVER={Oracle};DBQ=db:1521/orcl;UID=scott;PWD=tiger
//   o.login_timeout_seconds;  // 60
//
// The SQL Server source is pairs "key=value" apart by ";"; keys ignore letter
// case and a key given again takes its last value. A value holding ";", "=",
// a quote or blanks at its edges is written between double quotes with each
// double quote doubled (SqlServerSourceValue); a plain value is written as it
// is. Known keys: "user id", "password", "server", "port", "database",
// "encrypt" ("disable", "false", "true", "strict"), "connection timeout",
// "odbc_driver" (default "FreeTDS"); any other key goes into the connection
// string as it is, so that FreeTDS's own keys can be given (TDS_Version and
// ClientCharset replace the defaults 7.4 and UTF-8).
//
// The Oracle source is the URL "oracle://user:pass@host:port/service?OPTIONS"
// with percent-escaped user, password and service, a bracketed IPv6 host and
// query-escaped options. Known options: "ODBC_DRIVER" (default "Oracle"),
// "CONNECTION TIMEOUT" (seconds), "TRACE FILE" (the driver manager's trace of
// every call, statement data included), "PREFETCH_ROWS" (the Oracle client's
// own, with no ODBC key: dropped); any other option goes into the connection
// string as it is.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/rt/error.h"
#include "internal/rt/scalar.h"

namespace ysql {

// What a dialect's source becomes for SQLDriverConnect.
struct OdbcSource {
  std::string connection_string;
  // SQL_ATTR_LOGIN_TIMEOUT; 0 leaves the driver's own.
  rt::Int login_timeout_seconds = 0;
  // SQL_ATTR_TRACEFILE with tracing on; empty for none.
  std::string trace_file;
};

// value as it is written into a SQL Server source.
std::string SqlServerSourceValue(std::string_view value);

// The pairs of a SQL Server source in source order, values unquoted; a part
// without "=", an empty key or an open quote is an error naming the part.
rt::Result<std::vector<std::pair<std::string, std::string>>> ParseSqlServerSource(std::string_view source);

rt::Result<OdbcSource> SqlServerOdbcSource(std::string_view source);
rt::Result<OdbcSource> OracleOdbcSource(std::string_view source);

// value as it is written into an ODBC connection string: unchanged when
// plain, else in braces with each "}" doubled.
std::string OdbcValue(std::string_view value);
// The pairs of an ODBC connection string, braces removed.
rt::Result<std::vector<std::pair<std::string, std::string>>> ParseOdbcConnectionString(std::string_view text);

}  // namespace ysql
