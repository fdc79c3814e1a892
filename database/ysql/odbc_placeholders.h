// The numbered placeholders of the ODBC adapter's dialects ("@p1" of SQL
// Server, ":v1" of Oracle) turned back into ODBC's "?", with the arguments
// put in the order of the numbers; literals, quoted names and comments
// are left as they are.
//
//   auto [s, err] = ysql::ToOdbcPlaceholders("SELECT @p2, '@p1' FROM t WHERE a=@p1", ysql::kSqlServerMarks);
//   s.sql;    // "SELECT ?, '@p1' FROM t WHERE a=?"
//   s.order;  // {1, 0}: the second argument, then the first
//   ysql::Values store;
//   auto [args, aerr] = s.Arrange({a, b}, store);  // *args is {b, a}
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "database/ysql/value.h"
#include "internal/rt/error.h"

namespace ysql {

struct PlaceholderStyle {
  std::string_view prefix;
  // Whether "[...]" quotes a name, as in SQL Server.
  bool brackets = false;
};
inline constexpr PlaceholderStyle kSqlServerMarks{"@p", true};
inline constexpr PlaceholderStyle kOracleMarks{":v", false};

// One stretch of statement text: quoted (a literal, a quoted name or a
// comment) or plain.
struct SqlPiece {
  std::string_view text;
  bool quoted = false;
};
// The pieces of sql in order; an unclosed quote or comment runs to the end.
std::vector<SqlPiece> SplitSql(std::string_view sql, const PlaceholderStyle& style);

struct OdbcStatementText {
  std::string sql;
  // For each "?" of sql (in order) the index of its argument; empty when
  // the text had no numbered placeholder, and the arguments go as given.
  std::vector<std::size_t> order;

  // The arguments for sql: args itself without numbered placeholders,
  // else store filled in their order; a number beyond args is an error.
  rt::Result<const Values*> Arrange(const Values& args, Values& store) const;
};

// A placeholder is the prefix and a number from 1, not inside a word.
OdbcStatementText ToOdbcPlaceholders(std::string_view sql, const PlaceholderStyle& style);

}  // namespace ysql
