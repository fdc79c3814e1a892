/*
 * Checks the case converters against literal results, one input per row and one expected text per
 * converter. The first table runs its inputs through eight calls, so a change in a shared step,
 * such as the splitting around digits, shows in several columns at once. The later tests cover
 * blanks, repeated and custom separators, and letters outside ASCII.
 */
#include <gtest/gtest.h>

#include "text/ystr/ystr.h"

namespace ystr {
namespace {

// Rows fill these fields by position and all share one type, so a field added or moved here shifts
// the columns without a compile error.
struct CaseRow {
  std::string_view in, camel, camel_lower, snake, snake_screaming, kebab, kebab_screaming, dotted, snake_first_upper;
};

// The last column follows other rules than the delimited forms. Those turn "aB" into "ab", since
// the first character opens no boundary and the last has no next one to compare;
// CaseSnakeFirstUpper gives "a_b", as a closing run of capitals becomes a word.
const CaseRow kCaseRows[] = {
    {"user_id", "UserId", "userId", "user_id", "USER_ID", "user-id", "USER-ID", "user.id", "user_id"},
    {"UserID", "UserID", "userID", "user_id", "USER_ID", "user-id", "USER-ID", "user.id", "user_id"},
    {"SQLServer2Db", "SQLServer2Db", "sQLServer2Db", "sql_server_2_db", "SQL_SERVER_2_DB", "sql-server-2-db",
     "SQL-SERVER-2-DB", "sql.server.2.db", "sql_server2_db"},
    {"JSONData", "JSONData", "jSONData", "json_data", "JSON_DATA", "json-data", "JSON-DATA", "json.data",
     "json_data"},
    {"iPhone", "IPhone", "iPhone", "i_phone", "I_PHONE", "i-phone", "I-PHONE", "i.phone", "i_phone"},
    {"aB", "AB", "aB", "ab", "AB", "ab", "AB", "ab", "a_b"},
    {"a1b2c", "A1B2C", "a1B2C", "a_1_b2_c", "A_1_B2_C", "a-1-b2-c", "A-1-B2-C", "a.1.b2.c", "a1b2c"},
    {"v1api", "V1Api", "v1Api", "v_1_api", "V_1_API", "v-1-api", "V-1-API", "v.1.api", "v1api"},
    {"user-id.name", "UserIdName", "userIdName", "user_id_name", "USER_ID_NAME", "user-id-name", "USER-ID-NAME",
     "user.id.name", "user-id.name"},
    {"na\u00EFve_name", "NaveName", "naveName", "na\u00EFve_name", "NA\u00CFVE_NAME", "na\u00EFve-name",
     "NA\u00CFVE-NAME", "na\u00EFve.name", "na\u00EFve_name"},
};

TEST(Case, WorkedTable) {
  for (const CaseRow& r : kCaseRows) {
    SCOPED_TRACE(r.in);
    EXPECT_EQ(CaseCamel(r.in), r.camel);
    EXPECT_EQ(CaseCamelLower(r.in), r.camel_lower);
    EXPECT_EQ(CaseSnake(r.in), r.snake);
    EXPECT_EQ(CaseSnakeScreaming(r.in), r.snake_screaming);
    EXPECT_EQ(CaseKebab(r.in), r.kebab);
    EXPECT_EQ(CaseKebabScreaming(r.in), r.kebab_screaming);
    EXPECT_EQ(CaseDelimited(r.in, '.'), r.dotted);
    EXPECT_EQ(CaseSnakeFirstUpper(r.in), r.snake_first_upper);
  }
}

TEST(Case, BlanksAndSeparators) {
  struct Row {
    std::string_view in, camel, snake, snake_first_upper;
  };
  // "User ID" gives "user _id" in the last column because a blank is no separator there: the
  // closing "ID" becomes "_id", then "U" becomes "_u", whose leading underscore is trimmed.
  const Row rows[] = {
      {"", "", "", ""},
      {"User ID", "UserID", "user_id", "user _id"},
      {"  user id  ", "UserId", "user_id", "user id  "},
      {"a__b", "AB", "a__b", "a__b"},
      {"User_ID", "UserID", "user_id", "user_id"},
      {"__UserName", "UserName", "__user_name", "user_name"},
      {"HTTPServer", "HTTPServer", "http_server", "http_server"},
      {"ID", "ID", "id", "id"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.in);
    EXPECT_EQ(CaseCamel(r.in), r.camel);
    EXPECT_EQ(CaseSnake(r.in), r.snake);
    EXPECT_EQ(CaseSnakeFirstUpper(r.in), r.snake_first_upper);
  }
  EXPECT_EQ(CaseCamelLower(""), "");
}

TEST(Case, SnakeFirstUpperSeparator) {
  // "DB" is split off first, giving "SQLServer-db"; then "SQLS" becomes "sql-s".
  EXPECT_EQ(CaseSnakeFirstUpper("SQLServerDB", "-"), "sql-server-db");
  EXPECT_EQ(CaseSnakeFirstUpper("UserID", "__"), "user__id");
  // A separator with a capital would make capitals forever: the word stays.
  EXPECT_EQ(CaseSnakeFirstUpper("UserID", "X"), "UserID");
  EXPECT_EQ(CaseSnakeFirstUpper("aB", "_A_"), "aB");
}

TEST(Case, DelimitedKeepsNonAsciiAndDigits) {
  EXPECT_EQ(CaseDelimitedScreaming("\u00E9t\u00E9Summer", '_', true), "\u00C9T\u00C9_SUMMER");
  // The digit run takes one neighbouring letter, so "123a" becomes "123 a" and the blank then
  // turns into the delimiter.
  EXPECT_EQ(CaseSnake("123abc"), "123_abc");
  EXPECT_EQ(CaseSnake("abc 123"), "abc_123");
  EXPECT_EQ(CaseCamel("x-2"), "X2");
}

}  // namespace
}  // namespace ystr
