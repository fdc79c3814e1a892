// The source of the SQLite adapter: a file path, then optionally "?" and
// query options with URL query escaping. Each "_pragma" option is a
// pragma "name(value)" run on every new connection, in source order:
//
//   auto [s, err] = ysql::ParseSqliteSource("/data/a.db?_pragma=busy_timeout(5000)");
//   s.path;     // "/data/a.db"
//   s.pragmas;  // {"busy_timeout(5000)"}
//   s.String(); // the source again, in its plain form
//
// A path that starts with "file:" asks for SQLite's URI form, and options
// other than "_pragma" then stay in it as SQLite's URI parameters; any
// other path is a path, whatever it holds.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "internal/rt/error.h"

namespace ysql {

struct SqliteSource {
  std::string path;  // with its URI parameters in the URI form
  std::vector<std::string> pragmas;
  bool uri = false;

  // The source in its plain form: ParseSqliteSource of it gives this again.
  std::string String() const;
};

// Reads a source; an empty path, a bad escape, an option other than
// "_pragma" or a pragma that is not one name with one plain value is an
// error.
rt::Result<SqliteSource> ParseSqliteSource(std::string_view source);

// Go's url.QueryEscape and url.QueryUnescape.
std::string QueryEscape(std::string_view s);
rt::Result<std::string> QueryUnescape(std::string_view s);

// One "key=value" of a query, unescaped, with its text as written.
struct QueryPair {
  std::string key;
  std::string value;
  std::string_view text;
};
// The pairs of a query ("a=1&b=2"), empty ones left out; a bad escape is
// the unescaping error.
rt::Result<std::vector<QueryPair>> ParseQuery(std::string_view query);

}  // namespace ysql
