// The source of the ClickHouse adapter:
// "clickhouse://user:pass@host:port/name?debug=false&setting=value". The
// port is the server's HTTP port (8123 when left out), not the native 9000.
// User and password are escaped as URL path segments; every query key but
// "debug" is a setting of the server, sent with each request.
//
//   auto [s, err] = ysql::ParseClickhouseSource("clickhouse://yx:p%2Fw@127.0.0.1:8123/shop?max_threads=2");
//   s.password;  // "p/w"
//   s.Url();     // "http://127.0.0.1:8123/?database=shop&max_threads=2"
//
// The server is plain HTTP with basic authentication: the password
// crosses the network in the clear.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/rt/error.h"

namespace ysql {

struct ClickhouseSource {
  std::string user;
  std::string password;
  std::string host;  // an IPv6 address with its brackets
  std::string port;
  std::string database;
  bool debug = false;
  std::vector<std::pair<std::string, std::string>> settings;

  // The address requests go to, with the database and the settings.
  std::string Url() const;
  // The source in its plain form: ParseClickhouseSource of it gives this again.
  std::string String() const;
};

// Reads a source; another scheme, an empty host, a port that is not a
// number, a bad escape or a "debug" that is neither true nor false is an
// error.
rt::Result<ClickhouseSource> ParseClickhouseSource(std::string_view source);

// Go's url.PathEscape: every byte but letters, digits and "-_.~$&+:=@" as %XX.
std::string ClickhousePathEscape(std::string_view s);
// A user as a source writes it: path-escaped, and ":" too, which would end it.
std::string ClickhouseUserEscape(std::string_view user);

}  // namespace ysql
