#include "contrib/drivers/oracle/oracle.h"

#include <gtest/gtest.h>

#include "contrib/drivers/mssql/odbc_list_fixture_test.h"
#include "contrib/drivers/mssql/scripted_fixture_test.h"
#include "database/ysql/odbc_source.h"
#include "errors/yerror/yerror.h"

namespace oracle {
namespace {

using ysqltest::Call;

std::string Paged(std::string_view inner, int upper, int lower) {
  return "SELECT * FROM (SELECT YXORM.*, ROWNUM ROWNUM_ FROM (" + std::string(inner) +
         ") YXORM WHERE ROWNUM <= " + std::to_string(upper) + ") WHERE ROWNUM_ > " + std::to_string(lower);
}

TEST(FilterSql, NumbersPlaceholdersUnquotesNamesAndPages) {
  struct Case {
    std::string sql;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"SELECT * FROM t LIMIT 20,10", Paged("SELECT  * FROM t ", 30, 20)},
      {"SELECT * FROM t LIMIT 10", Paged("SELECT  * FROM t ", 10, 0)},
      {"SELECT * FROM t WHERE a=? LIMIT 5, 10", Paged("SELECT  * FROM t WHERE a=:v1 ", 15, 5)},
      {"select * from t LIMIT 0,1", Paged("select  * from t ", 1, 0)},
      {R"(UPDATE "user" SET "name"=? WHERE "id"=?)", "UPDATE user SET name=:v1 WHERE id=:v2"},
      // Literals, names that need their quotes and comments pass as written.
      {R"(SELECT "my col" FROM t WHERE a='say "hi"?' AND b=q'[it's ?]' AND c=?)",
       R"(SELECT "my col" FROM t WHERE a='say "hi"?' AND b=q'[it's ?]' AND c=:v1)"},
      {"SELECT a -- why?\nFROM t WHERE b=? /* ? */", "SELECT a -- why?\nFROM t WHERE b=:v1 /* ? */"},
      // Only a capital LIMIT after a select pages.
      {"select * from t limit 10", "select * from t limit 10"},
      {"DELETE FROM t WHERE a=? LIMIT 1", "DELETE FROM t WHERE a=:v1 LIMIT 1"},
      {"SELECT * FROM t LIMIT 9223372036854775807,1", "SELECT * FROM t LIMIT 9223372036854775807,1"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FilterSql(c.sql), c.want) << c.sql;
}

ydb::ConfigNode FieldsNode() {
  ydb::ConfigNode node{};
  node.User = "scott";
  node.Pass = "tiger";
  node.Host = "db";
  node.Port = "1521";
  node.Name = "orcl";
  return node;
}

TEST(Source, FromTheNodesFieldsOrItsLink) {
  struct Case {
    std::string what;
    std::function<void(ydb::ConfigNode&)> change;
    std::string want;
  };
  const std::string defaults = "CONNECTION TIMEOUT=60&PREFETCH_ROWS=25";
  const std::vector<Case> cases = {
      {"plain", [](ydb::ConfigNode&) {}, "oracle://scott:tiger@db:1521/orcl?" + defaults},
      {"debug", [](ydb::ConfigNode& n) { n.Debug = true; },
       "oracle://scott:tiger@db:1521/orcl?" + defaults + "&TRACE FILE=oracle_trace.log"},
      {"extra replaces a default", [](ydb::ConfigNode& n) { n.Extra = "PREFETCH_ROWS=100"; },
       "oracle://scott:tiger@db:1521/orcl?CONNECTION TIMEOUT=60&PREFETCH_ROWS=100"},
      {"list values, escaped values, SERVER as written",
       [](ydb::ConfigNode& n) { n.Extra = "SERVER=a:1/x,+b:2&LANG=x+y%26z"; },
       "oracle://scott:tiger@db:1521/orcl?CONNECTION TIMEOUT=60&LANG=x+y%26z&PREFETCH_ROWS=25&SERVER=a:1/x&SERVER=b:2"},
      {"IPv6 host", [](ydb::ConfigNode& n) { n.Host = "::1"; }, "oracle://scott:tiger@[::1]:1521/orcl?" + defaults},
      {"escaped user, password and service",
       [](ydb::ConfigNode& n) {
         n.User = "a:b@c";
         n.Pass = "p/w@?#% ";
         n.Name = "s/v c";
       },
       "oracle://a%3Ab%40c:p%2Fw%40%3F%23%25%20@db:1521/s%2Fv%20c?" + defaults},
      {"native link", [](ydb::ConfigNode& n) { n.Link = "oracle://u:p@h:1521/old?TRACE%20FILE=x"; },
       "oracle://u:p@h:1521/orcl?TRACE%20FILE=x"},
  };
  for (const Case& c : cases) {
    ydb::ConfigNode node = FieldsNode();
    c.change(node);
    auto [source, err] = Source(node);
    ASSERT_EQ(err, nullptr) << c.what << ": " << testutil::ErrorText(err);
    EXPECT_EQ(source, c.want) << c.what;
  }
  // What the adapter reads back holds the node's user and password.
  ydb::ConfigNode node = FieldsNode();
  node.User = "a:b@c";
  node.Pass = "p/w@?;}";
  auto [odbc, oerr] = ysql::OracleOdbcSource(Source(node).value);
  ASSERT_EQ(oerr, nullptr) << testutil::ErrorText(oerr);
  auto [pairs, perr] = ysql::ParseOdbcConnectionString(odbc.connection_string);
  ASSERT_EQ(perr, nullptr);
  std::map<std::string, std::string> got(pairs.begin(), pairs.end());
  EXPECT_EQ(got["UID"], node.User);
  EXPECT_EQ(got["PWD"], node.Pass);
  EXPECT_EQ(got["DBQ"], "db:1521/orcl");

  node.Extra = "a=%zz";
  EXPECT_NE(Source(node).err, nullptr);
}

class Scripted : public scripted::ScriptedDb {
 protected:
  void SetUp() override {
    Init();
    Open("oracle", "oracle");
  }
  // The catalogue's answer for the table t(id, name, age).
  void PushColumns() {
    rec_->Push(scripted::TextRows({"FIELD", "TYPE", "NULLABLE"},
                                  {{"id", "INT(10,0)", "N"}, {"name", "VARCHAR2(50)", "Y"}, {"age", "INT(3,0)", "Y"}}));
  }
  std::string ColumnsSql(std::string_view literal) {
    return "SELECT COLUMN_NAME AS FIELD, CASE WHEN (DATA_TYPE='NUMBER' AND NVL(DATA_SCALE,0)=0) THEN "
           "'INT'||'('||DATA_PRECISION||','||DATA_SCALE||')' WHEN (DATA_TYPE='NUMBER' AND NVL(DATA_SCALE,0)>0) THEN "
           "'FLOAT'||'('||DATA_PRECISION||','||DATA_SCALE||')' WHEN DATA_TYPE='FLOAT' THEN "
           "DATA_TYPE||'('||DATA_PRECISION||','||DATA_SCALE||')' ELSE DATA_TYPE||'('||DATA_LENGTH||')' END AS "
           "TYPE,NULLABLE FROM USER_TAB_COLUMNS WHERE TABLE_NAME = " +
           std::string(literal) + " ORDER BY COLUMN_ID";
  }
  rt::Result<ydb::SqlResult> Insert(const rt::Slice<rt::AnyMap>& rows, std::int64_t batch) {
    ydb::DoInsertOption option{};
    option.BatchCount = batch;
    return db_->DoInsert(rt::Background(), nullptr, "t", rows, option);
  }
};

TEST_F(Scripted, Catalogue) {
  rec_->Push(scripted::TextRows({"TABLE_NAME"}, {{"T"}, {"USERS"}}));
  auto [tables, err] = db_->Tables(rt::Background(), "ignored");
  ASSERT_EQ(err, nullptr) << testutil::ErrorText(err);
  EXPECT_EQ(tables, (rt::Strings{"T", "USERS"}));
  PushColumns();
  auto [fields, ferr] = db_->TableFields(rt::Background(), "users");
  ASSERT_EQ(ferr, nullptr) << testutil::ErrorText(ferr);
  ASSERT_EQ(fields.Len(), 3u);
  EXPECT_EQ(fields.Get("age").Index, 2);
  EXPECT_FALSE(fields.Get("id").Null);
  EXPECT_TRUE(fields.Get("name").Null);
  EXPECT_EQ(fields.Get("name").Type, "VARCHAR2(50)");
  EXPECT_EQ(db_->CheckLocalTypeForField(rt::Background(), "INT(10,0)", {}).value, "int");
  // A name that would end the literal stays inside it.
  const rt::error herr = db_->TableFields(rt::Background(), "x'/**/OR/**/'1'='1").err;
  ASSERT_EQ(herr, nullptr) << testutil::ErrorText(herr);
  const std::vector<Call> want = {
      {"query", "SELECT TABLE_NAME FROM USER_TABLES ORDER BY TABLE_NAME", {}},
      {"query", ColumnsSql("'USERS'"), {}},
      {"query", ColumnsSql("'X''/**/OR/**/''1''=''1'"), {}},
  };
  EXPECT_EQ(Sent(), want);
}

TEST_F(Scripted, RowsGoInOneInsertAllPerBatch) {
  const std::string hostile = "o'; DELETE FROM t; --\"";
  const rt::Slice<rt::AnyMap> two{rt::AnyMap{{"id", 1}, {"name", hostile}},
                                  rt::AnyMap{{"id", 2}, {"name", std::string("b")}}};
  PushColumns();
  rec_->Push(scripted::Affected(2));
  auto [one, err] = Insert(two, 0);
  ASSERT_EQ(err, nullptr) << testutil::ErrorText(err);
  EXPECT_EQ(one.Affected, 2);
  std::vector<Call> sent = Sent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1],
            (Call{"exec",
                  "INSERT ALL INTO t(id,name) VALUES(:v1,:v2) INTO t(id,name) VALUES(:v3,:v4) SELECT * FROM DUAL",
                  {std::int64_t(1), hostile, std::int64_t(2), std::string("b")}}));

  // The table's columns are known now.
  rec_->Clear();
  const rt::Slice<rt::AnyMap> three{rt::AnyMap{{"id", 1}}, rt::AnyMap{{"id", 2}}, rt::AnyMap{{"id", 3}}};
  rec_->Push(scripted::Affected(2));
  rec_->Push(scripted::Affected(1));
  auto [batched, berr] = Insert(three, 2);
  ASSERT_EQ(berr, nullptr) << testutil::ErrorText(berr);
  EXPECT_EQ(batched.Affected, 3);
  const std::vector<Call> want = {
      {"exec",
       "INSERT ALL INTO t(id) VALUES(:v1) INTO t(id) VALUES(:v2) SELECT * FROM DUAL",
       {std::int64_t(1), std::int64_t(2)}},
      {"exec", "INSERT ALL INTO t(id) VALUES(:v1) SELECT * FROM DUAL", {std::int64_t(3)}},
  };
  EXPECT_EQ(Sent(), want);
}

// Each row keeps its own columns: none gains a null, none loses a value.
TEST_F(Scripted, RowsOfOtherColumnsGoInStatementsOfTheirOwn) {
  const rt::Slice<rt::AnyMap> rows{rt::AnyMap{{"id", 1}, {"name", std::string("a")}},
                                   rt::AnyMap{{"id", 2}, {"age", 30}},
                                   rt::AnyMap{{"name", std::string("c")}, {"id", 3}},
                                   rt::AnyMap{{"id", 4}, {"name", rt::Any(ydb::Raw("'x'||'y'"))}}};
  PushColumns();
  rec_->Push(scripted::Affected(3));
  rec_->Push(scripted::Affected(1));
  auto [result, err] = Insert(rows, 0);
  ASSERT_EQ(err, nullptr) << testutil::ErrorText(err);
  EXPECT_EQ(result.Affected, 4);
  const std::vector<Call> sent = Sent();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[1], (Call{"exec",
                           "INSERT ALL INTO t(id,name) VALUES(:v1,:v2) INTO t(id,name) VALUES(:v3,:v4) INTO t(id,name) "
                           "VALUES(:v5,'x'||'y') SELECT * FROM DUAL",
                           {std::int64_t(1), std::string("a"), std::int64_t(3), std::string("c"), std::int64_t(4)}}));
  EXPECT_EQ(sent[2], (Call{"exec",
                           "INSERT ALL INTO t(id,age) VALUES(:v1,:v2) SELECT * FROM DUAL",
                           {std::int64_t(2), std::int64_t(30)}}));
}

TEST_F(Scripted, ReplaceAndSaveAreRefused) {
  const rt::Slice<rt::AnyMap> rows{rt::AnyMap{{"id", 1}}};
  struct Case {
    ydb::InsertOption option;
    std::string message;
  };
  for (const Case& c : {Case{ydb::InsertOptionReplace, "Replace operation is not supported by oracle driver"},
                        Case{ydb::InsertOptionSave, "Save operation is not supported by oracle driver"}}) {
    ydb::DoInsertOption option{};
    option.InsertOption = c.option;
    auto [result, err] = db_->DoInsert(rt::Background(), nullptr, "t", rows, option);
    ASSERT_NE(err, nullptr);
    EXPECT_EQ(yerror::Code(err).Code(), 59);
    EXPECT_EQ(err->Error(), c.message);
  }
  EXPECT_TRUE(Sent().empty());
}

}  // namespace
}  // namespace oracle

namespace oracle {
namespace {

// Without an Oracle ODBC driver installed the open fails with the driver
// manager's reason, and names no password.
TEST(Open, WithoutAnOracleOdbcDriverFails) {
  Init();
  odbclist::UseRealAdapter("oracle", ysql::OdbcDialect::kOracle);
  ydb::ConfigNode node = FieldsNode();
  node.Type = "oracle";
  node.Pass = "not-the-Secret-9";
  ydb::SetConfigGroup("oracle_no_driver", ydb::ConfigGroup{node});
  auto [db, err] = ydb::NewByGroup("oracle_no_driver");
  ASSERT_EQ(err, nullptr) << testutil::ErrorText(err);
  auto [tables, terr] = db->Tables(rt::Background());
  ASSERT_NE(terr, nullptr);
  const std::string text = testutil::ErrorText(terr);
  EXPECT_NE(text.find("Can't open lib"), std::string::npos) << text;
  EXPECT_EQ(text.find("not-the-Secret-9"), std::string::npos) << text;
}

}  // namespace
}  // namespace oracle
