/*
 * Checks both halves of the placeholder rewrite: the text and order that ToOdbcPlaceholders gives
 * for each style, and the argument list that Arrange builds from that order.
 */
#include "database/ysql/odbc_placeholders.h"

#include <gtest/gtest.h>

#include "internal/testutil/testutil.h"

namespace ysql {
namespace {

TEST(OdbcPlaceholders, NumberedMarksBecomeQuestionMarksOutsideQuotes) {
  struct Case {
    PlaceholderStyle style;
    std::string sql, want;
    std::vector<std::size_t> order;
  };
  // Numbers count from 1 and indexes from 0, so "@p10" expects 9, and a repeated "@p2" expects 1
  // twice. Square brackets protect "[@p1 x]" in the SQL Server style but not "[:v1]" in the Oracle
  // style, which becomes "[?]".
  const std::vector<Case> cases = {
      {kSqlServerMarks, "SELECT * FROM t WHERE a=@p1 AND b=@p2", "SELECT * FROM t WHERE a=? AND b=?", {0, 1}},
      {kSqlServerMarks, "UPDATE t SET a=@p2 WHERE b=@p1 OR c=@p2", "UPDATE t SET a=? WHERE b=? OR c=?", {1, 0, 1}},
      {kSqlServerMarks,
       "SELECT 'say \"@p1\"', [@p1 x], \"@p2\" FROM t WHERE a=@p10",
       "SELECT 'say \"@p1\"', [@p1 x], \"@p2\" FROM t WHERE a=?",
       {9}},
      {kSqlServerMarks,
       "SELECT 'it''s @p1', @p1 -- @p2\n, @p2 /* @p3 */",
       "SELECT 'it''s @p1', ? -- @p2\n, ? /* @p3 */",
       {0, 1}},
      // Not placeholders: a variable, a number zero, inside a word, an open literal.
      {kSqlServerMarks, "SELECT @pname, @p0, x@p1, @p1x, 'open @p1", "SELECT @pname, @p0, x@p1, @p1x, 'open @p1", {}},
      {kOracleMarks,
       "INSERT ALL INTO t(id,name) VALUES(:v1,:v2) INTO t(id,name) VALUES(:v3,:v4) SELECT * FROM DUAL",
       "INSERT ALL INTO t(id,name) VALUES(?,?) INTO t(id,name) VALUES(?,?) SELECT * FROM DUAL",
       {0, 1, 2, 3}},
      {kOracleMarks, "SELECT ':v1', [:v1] FROM t WHERE a=:v2", "SELECT ':v1', [?] FROM t WHERE a=?", {0, 1}},
      {kOracleMarks, "SELECT * FROM t WHERE a=?", "SELECT * FROM t WHERE a=?", {}},
  };
  for (const Case& c : cases) {
    const OdbcStatementText s = ToOdbcPlaceholders(c.sql, c.style);
    EXPECT_EQ(s.sql, c.want) << c.sql;
    EXPECT_EQ(s.order, c.order) << c.sql;
  }
}

TEST(OdbcPlaceholders, ArgumentsFollowTheNumbers) {
  const Values args = {std::int64_t(1), std::string("two")};
  const OdbcStatementText swapped = ToOdbcPlaceholders("VALUES(@p2, @p1, @p2)", kSqlServerMarks);
  Values store;
  auto [arranged, err] = swapped.Arrange(args, store);
  ASSERT_EQ(err, nullptr);
  // arranged points at store, and the failing Arrange below clears store, so this comparison has
  // to come first.
  EXPECT_EQ(*arranged, (Values{std::string("two"), std::int64_t(1), std::string("two")}));
  // Comparing addresses shows that args itself comes back and not an equal copy; store is left
  // alone on this path.
  EXPECT_EQ(ToOdbcPlaceholders("VALUES(?, ?)", kSqlServerMarks).Arrange(args, store).value, &args);
  // The error names the placeholder by its number in the text, 3, and not by its index, 2.
  EXPECT_EQ(testutil::ErrorText(ToOdbcPlaceholders("VALUES(:v3)", kOracleMarks).Arrange(args, store).err),
            "odbc: placeholder 3 has no argument (2 given)");
}

}  // namespace
}  // namespace ysql
