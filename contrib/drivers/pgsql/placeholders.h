// The PostgreSQL rewrite of a statement the core built: "?" placeholders
// numbered "$1", "$2", ... in argument order, and MySQL's " LIMIT a,b" as
// " LIMIT b OFFSET a". Quoted texts, quoted names, dollar-quoted texts and
// comments pass unchanged, and so does a jsonb operator ("?", "?|", "?&"
// right after a "::jsonb" cast), which takes no argument.
//
//   pgsql::FilterSql("SELECT * FROM t WHERE a=? AND b='?' LIMIT 10,20");
//   // "SELECT * FROM t WHERE a=$1 AND b='?' LIMIT 20 OFFSET 10"
//   pgsql::FilterSql("SELECT * FROM t WHERE data::jsonb ? 'a' AND id=?");
//   // "SELECT * FROM t WHERE data::jsonb ? 'a' AND id=$1"
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pgsql {

// One piece of a statement: SQL code, or a literal (a quoted text or name,
// a dollar-quoted text, a comment) kept byte for byte.
struct SqlPiece {
  std::string_view text;
  bool literal = false;
};

// The pieces of sql in order; together they are sql. An open literal at
// the end runs to the end.
std::vector<SqlPiece> SplitSql(std::string_view sql);

std::string FilterSql(std::string_view sql);

}  // namespace pgsql
