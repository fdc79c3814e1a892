// The source of the MySQL adapter (wire name "mysql"), in the form MySQL
// users write: [user[:password]@][protocol[(address)]]/database[?options].
//
//   auto [s, err] = ysql::ParseMysqlSource("root:pw@tcp(127.0.0.1:3306)/test?charset=utf8&loc=Asia%2FShanghai");
//   s.user;        // "root"
//   s.host;        // "127.0.0.1", s.port 3306
//   s.charset;     // "utf8mb4": "utf8" asks for the 4-byte form
//   s.loc.String();// "Asia/Shanghai"
//   s.String();    // the source again
//
// The user runs to the first ":", the password to the last "@" that comes
// before "protocol(" (so a password may hold "@" and ":"); the protocol
// is "tcp" (address "host:port", default 127.0.0.1:3306) or "unix"
// (address: the socket's path), and an empty one is tcp. Options are
// query-escaped: "charset", "loc" ("UTC" by default, "Local" or a zone
// name), "parseTime" (DATE, DATETIME and TIMESTAMP values as time points
// in loc instead of their text), "timeout" (connecting), "readTimeout"
// and "writeTimeout" (Go durations, rounded up to seconds); any other
// option is an error naming it.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/rt/error.h"
#include "os/ytime/std_time.h"

namespace ysql {

struct MysqlSource {
  bool has_user = false;      // an "@" ends the user part
  std::string user;
  std::string password;
  bool has_password = false;  // a ":" after the user
  std::string protocol;       // as written ("" reads as "tcp")
  std::string address;        // as written, inside the parentheses
  bool has_address = false;   // parentheses after the protocol
  std::string database;
  std::size_t database_at = 0;  // where the database name starts in the parsed text
  // The options as written, unescaped, in order.
  std::vector<std::pair<std::string, std::string>> options;

  // What the options and the address say.
  std::string host = "127.0.0.1";
  unsigned port = 3306;
  std::string socket;              // the unix form's path
  std::string charset = "utf8mb4"; // the character set the connection asks for
  ytime::Location loc;             // UTC by default
  bool parse_time = false;
  unsigned connect_timeout = 0;    // seconds; 0: the library's own
  unsigned read_timeout = 0;
  unsigned write_timeout = 0;

  bool IsUnix() const { return protocol == "unix"; }
  // The source in its written form: ParseMysqlSource of it gives this again.
  std::string String() const;
};

rt::Result<MysqlSource> ParseMysqlSource(std::string_view source);

}  // namespace ysql
