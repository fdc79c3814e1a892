/*
 * Runs whole statements through FilterSql and SplitSql and compares the results exactly. The
 * FilterSql cases place question marks inside and outside literals, so a misjudged boundary shows
 * as a wrong number or a changed text. The SplitSql test looks at the boundaries themselves.
 */
#include "contrib/drivers/pgsql/placeholders.h"

#include <gtest/gtest.h>

namespace pgsql {
namespace {

// A number is spent when a mark is rewritten, not when one is met. In "data::jsonb = ? AND
// x::jsonb ? ?" the first mark follows "=" and becomes $1, the second follows a cast and stays,
// and the third follows that kept mark and becomes $2.
TEST(FilterSql, NumbersPlaceholdersOutsideLiterals) {
  struct Case {
    std::string sql;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"SELECT * FROM t WHERE a=? AND b=? LIMIT 10,20", "SELECT * FROM t WHERE a=$1 AND b=$2 LIMIT 20 OFFSET 10"},
      {"SELECT * FROM t WHERE data::jsonb ? 'a'", "SELECT * FROM t WHERE data::jsonb ? 'a'"},
      {"SELECT * FROM t WHERE data::jsonb ?| array['a'] AND id=?",
       "SELECT * FROM t WHERE data::jsonb ?| array['a'] AND id=$1"},
      {"SELECT * FROM t WHERE (data::jsonb) ?& array['a'] AND id=?",
       "SELECT * FROM t WHERE (data::jsonb) ?& array['a'] AND id=$1"},
      {"SELECT * FROM t WHERE data::jsonb = ? AND x::jsonb ? ?",
       "SELECT * FROM t WHERE data::jsonb = $1 AND x::jsonb ? $2"},
      {"INSERT INTO t VALUES(?,?,?)", "INSERT INTO t VALUES($1,$2,$3)"},
      {"SELECT '?', \"a?\", ? FROM t", "SELECT '?', \"a?\", $1 FROM t"},
      {"SELECT 'it''s ?', ?", "SELECT 'it''s ?', $1"},
      {"SELECT E'\\' ?', ?", "SELECT E'\\' ?', $1"},
      {"SELECT $$ ? $$, $tag$ ?$$? $tag$, ?", "SELECT $$ ? $$, $tag$ ?$$? $tag$, $1"},
      {"SELECT ? -- why ?\n, ?", "SELECT $1 -- why ?\n, $2"},
      {"SELECT /* ? /* ? */ ? */ ?", "SELECT /* ? /* ? */ ? */ $1"},
      {"SELECT a$b FROM t WHERE x=?", "SELECT a$b FROM t WHERE x=$1"},
      {"SELECT * FROM t LIMIT 20", "SELECT * FROM t LIMIT 20"},
      {"SELECT * FROM t LIMIT 5, 7", "SELECT * FROM t LIMIT 7 OFFSET 5"},
      {"SELECT ' LIMIT 1,2'", "SELECT ' LIMIT 1,2'"},
      {"SELECT 'open ?", "SELECT 'open ?"},
  };
  for (const Case& c : cases) EXPECT_EQ(FilterSql(c.sql), c.want) << c.sql;
}

TEST(SplitSql, PiecesCoverTheText) {
  // The pieces are views into this string, so it has to outlive them; the loop copies their texts
  // for the comparison. The line comment ends before its newline, which therefore opens the next
  // code piece as "\n ".
  const std::string sql = "SELECT 'a', \"b\", $q$c$q$, -- d\n /* e */ ?";
  std::vector<std::pair<std::string, bool>> got;
  for (const SqlPiece& p : SplitSql(sql)) got.emplace_back(std::string(p.text), p.literal);
  const std::vector<std::pair<std::string, bool>> want = {
      {"SELECT ", false}, {"'a'", true},     {", ", false}, {"\"b\"", true},    {", ", false},
      {"$q$c$q$", true},  {", ", false},     {"-- d", true}, {"\n ", false},    {"/* e */", true},
      {" ?", false},
  };
  EXPECT_EQ(got, want);
}

}  // namespace
}  // namespace pgsql
