/*
 * Tests the SQL Server driver at three depths. The statement rewrite and the source builder are
 * checked as plain functions over tables of cases. The driver as a whole then runs against a
 * scripted connection, where results are queued first and the calls sent are compared afterwards
 * with their text and arguments. The last test goes through the real adapter to a closed port and
 * inspects the error text. Expected statements are compared whole, so blanks count too.
 */
#include "contrib/drivers/mssql/mssql.h"

#include <gtest/gtest.h>

#include "contrib/drivers/mssql/odbc_list_fixture_test.h"
#include "contrib/drivers/mssql/scripted_fixture_test.h"
#include "contrib/drivers/mssql/statement_text.h"
#include "database/ysql/odbc_source.h"
#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"

namespace mssql {
namespace {

using ysqltest::Call;

TEST(FilterSql, NumbersPlaceholdersUnquotesNamesAndPages) {
  struct Case {
    std::string sql;
    std::string want;
  };
  // "LIMIT 10,20" skips 10 rows and takes 20, so the window keeps row numbers above 10 and up to
  // 10+20=30. "limit 5 , 5" gives above 5 and up to 10 in the same way. The doubled blank after
  // "TOP 1" and the blank at the end are part of the expected text. The offset of twenty nines
  // does not fit 64 bits, and that statement is expected back unchanged.
  const std::vector<Case> cases = {
      {"SELECT * FROM user WHERE id=? LIMIT 1", "SELECT TOP 1  * FROM user WHERE id=@p1 "},
      {"SELECT * FROM t ORDER BY id DESC LIMIT 10,20",
       "SELECT * FROM (SELECT ROW_NUMBER() OVER (ORDER BY  id DESC ) as ROWNUMBER_,  * FROM t  ) as TMP_ WHERE "
       "TMP_.ROWNUMBER_ > 10 AND TMP_.ROWNUMBER_ <= 30"},
      {"SELECT * FROM t LIMIT 0,20",
       "SELECT * FROM (SELECT TOP 20 * FROM (SELECT TOP 40  * FROM t ) as TMP1_ ) as TMP2_ "},
      {"select * from t order by id limit 5 , 5",
       "SELECT * FROM (SELECT ROW_NUMBER() OVER (ORDER BY  id ) as ROWNUMBER_,  * from t  ) as TMP_ WHERE "
       "TMP_.ROWNUMBER_ > 5 AND TMP_.ROWNUMBER_ <= 10"},
      {R"(UPDATE "user" SET "name"=?,"age"=? WHERE "id"=?)", "UPDATE user SET name=@p1,age=@p2 WHERE id=@p3"},
      // An offset without an order still skips the offset's rows.
      {"SELECT * FROM t LIMIT 10,20",
       "SELECT * FROM (SELECT ROW_NUMBER() OVER (ORDER BY (SELECT NULL)) as ROWNUMBER_,  * FROM t  ) as TMP_ WHERE "
       "TMP_.ROWNUMBER_ > 10 AND TMP_.ROWNUMBER_ <= 30"},
      // A count alone is TOP with that count.
      {"SELECT * FROM t WHERE a=? LIMIT 10", "SELECT TOP 10  * FROM t WHERE a=@p1 "},
      {R"(SELECT * FROM "t" ORDER BY "id" LIMIT 25)", "SELECT TOP 25  * FROM t ORDER BY id "},
      // Literals, quoted names that need their quotes, bracketed names and
      // comments pass as written; their "?" are no placeholders.
      {R"(SELECT * FROM t WHERE a='say "hi"?' AND b=?)", R"(SELECT * FROM t WHERE a='say "hi"?' AND b=@p1)"},
      {R"(SELECT "my col","2x","da-sh","ok" FROM t WHERE c=?)",
       R"(SELECT "my col","2x","da-sh",ok FROM t WHERE c=@p1)"},
      {"SELECT [a?b] FROM t WHERE c='it''s?' AND d=?", "SELECT [a?b] FROM t WHERE c='it''s?' AND d=@p1"},
      {"SELECT a /* why? /* nested? */ still? */ FROM t -- now?\nWHERE b=?",
       "SELECT a /* why? /* nested? */ still? */ FROM t -- now?\nWHERE b=@p1"},
      // What the rewrite does not page stays as it is.
      {"DELETE FROM t WHERE a=? LIMIT 1", "DELETE FROM t WHERE a=@p1 LIMIT 1"},
      {"SELECT * FROM t LIMIT 99999999999999999999,1", "SELECT * FROM t LIMIT 99999999999999999999,1"},
      {"SELECT 1", "SELECT 1"},
      {"", ""},
  };
  // The input is printed with a mismatch, since the cases have no names of their own.
  for (const Case& c : cases) EXPECT_EQ(FilterSql(c.sql), c.want) << c.sql;
}

// The shared starting point: Link and Extra are left empty, so Source builds from the fields
// unless a case sets Link.
ydb::ConfigNode FieldsNode() {
  ydb::ConfigNode node{};
  node.User = "sa";
  node.Pass = "p";
  node.Host = "h";
  node.Port = "1433";
  node.Name = "d";
  return node;
}

TEST(Source, FromTheNodesFieldsOrItsLink) {
  struct Case {
    std::string what;
    // Changes a fresh node, so what differs from the plain case's source comes from this function
    // alone.
    std::function<void(ydb::ConfigNode&)> change;
    std::string want;
  };
  // In "app+name=a+b" each plus decodes to a blank; the blank in the key then becomes an
  // underscore, while the one in the value stays. "app_name" sorts before "encrypt", which fixes
  // the order of the pairs. The password with blanks at its edges is quoted as a whole, and the
  // double quote inside it is written twice, while the single quote stays single.
  const std::vector<Case> cases = {
      {"plain", [](ydb::ConfigNode&) {}, "user id=sa;password=p;server=h;port=1433;database=d;encrypt=disable"},
      {"extra in key order, a later key wins", [](ydb::ConfigNode& n) { n.Extra = "encrypt=true&app+name=a+b"; },
       "user id=sa;password=p;server=h;port=1433;database=d;encrypt=disable;app_name=a b;encrypt=true"},
      {"password with pairs in it", [](ydb::ConfigNode& n) { n.Pass = "x;server=evil"; },
       R"(user id=sa;password="x;server=evil";server=h;port=1433;database=d;encrypt=disable)"},
      {"password with quotes and edge blanks", [](ydb::ConfigNode& n) { n.Pass = R"( a"b' )"; },
       R"(user id=sa;password=" a""b' ";server=h;port=1433;database=d;encrypt=disable)"},
      {"native link", [](ydb::ConfigNode& n) { n.Link = "server=h;database=old;user id=sa"; },
       "server=h;database=d;user id=sa"},
      {"native link without name",
       [](ydb::ConfigNode& n) {
         n.Link = "server=h;database=old";
         // With no Name there is nothing to put in place of "old", so the link must come back
         // exactly as given.
         n.Name = "";
       },
       "server=h;database=old"},
  };
  for (const Case& c : cases) {
    ydb::ConfigNode node = FieldsNode();
    c.change(node);
    auto [source, err] = Source(node);
    // Stops the test here, because the source of a failed call would tell nothing.
    ASSERT_EQ(err, nullptr) << c.what << ": " << testutil::ErrorText(err);
    EXPECT_EQ(source, c.want) << c.what;
    // A link brings its own credentials, so the node's password is not expected in it.
    if (!node.Link.empty()) continue;
    // What the adapter reads back is the node's password and server.
    auto [pairs, perr] = ysql::ParseSqlServerSource(source);
    ASSERT_EQ(perr, nullptr) << c.what << ": " << testutil::ErrorText(perr);
    std::map<std::string, std::string> last(pairs.begin(), pairs.end());
    // Reading the source back proves the quoting: a password that contains ";server=" must return
    // whole and must not change the server.
    EXPECT_EQ(last["password"], node.Pass) << c.what;
    EXPECT_EQ(last["server"], "h") << c.what;
  }
  // The encryption setting the adapter takes is Extra's.
  ydb::ConfigNode node = FieldsNode();
  node.Extra = "encrypt=strict";
  auto [pairs, perr] = ysql::ParseSqlServerSource(Source(node).value);
  ASSERT_EQ(perr, nullptr);
  // Extra's pair is written after the fixed "encrypt=disable", so it is the last one read back.
  EXPECT_EQ(pairs.back(), (std::pair<std::string, std::string>{"encrypt", "strict"}));

  // Three values that must fail: a malformed percent escape, and two keys that decode to "a;b" and
  // "a=b", which could not be written as one key.
  for (const std::string extra : {"a=%zz", "a%3Bb=1", "a%3Db=1"}) {
    node.Extra = extra;
    EXPECT_NE(Source(node).err, nullptr) << extra;
  }
}

// Runs the driver without a server: results pushed to the recorder answer the calls, and Sent
// returns what went out.
class Scripted : public scripted::ScriptedDb {
 protected:
  void SetUp() override {
    // Registration has to come before Open, which asks for the driver by its name. It runs again
    // for each test, which is harmless because Init acts once per process.
    Init();
    Open("sqlserver", "mssql");
  }
};

TEST_F(Scripted, StatementsGoOutRewrittenWithTheirArguments) {
  // Holds both kinds of quote, a semicolon and a comment mark. It must turn up among the arguments
  // unchanged and nowhere in the statement text.
  const std::string hostile = "x'; DROP TABLE t; --\"";
  ASSERT_EQ(db_->GetAll(rt::Background(), "SELECT * FROM user WHERE id=? LIMIT 1", {hostile}).err, nullptr);
  ASSERT_EQ(db_->Exec(rt::Background(), R"(UPDATE "user" SET "name"=? WHERE "id"=?)", {hostile, 7}).err, nullptr);
  // The update has two placeholders, so the arguments must keep their order: the text for "@p1"
  // and the number for "@p2". The plain 7 is expected in the record as a 64-bit integer.
  const std::vector<Call> want = {
      {"query", "SELECT TOP 1  * FROM user WHERE id=@p1 ", {hostile}},
      {"exec", "UPDATE user SET name=@p1 WHERE id=@p2", {hostile, std::int64_t(7)}},
  };
  EXPECT_EQ(Sent(), want);
}

TEST_F(Scripted, Catalogue) {
  // Results are queued before the call that consumes them.
  rec_->Push(scripted::TextRows({"NAME"}, {{"orders"}, {"user"}}));
  auto [tables, err] = db_->Tables(rt::Background());
  ASSERT_EQ(err, nullptr) << testutil::ErrorText(err);
  EXPECT_EQ(tables, (rt::Strings{"orders", "user"}));

  // The headings repeat the aliases of the catalogue statement, and the types have the form it
  // builds, a name with its length in parentheses. The three rows differ in key, nullability and
  // default, so a mix-up of columns would show.
  rec_->Push(scripted::TextRows({"Field", "Type", "Null", "Key", "Extra", "Default", "Comment"},
                                {{"id", "int(4)", "NO", "PRI", "auto_increment", "", "the key"},
                                 {"on", "bit(1)", "YES", "", "", "((1))", ""},
                                 {"at", "datetime", "YES", "", "", "", ""}}));
  auto [fields, ferr] = db_->TableFields(rt::Background(), "user");
  ASSERT_EQ(ferr, nullptr) << testutil::ErrorText(ferr);
  // The whole statement on one line with single blanks, as the driver sends it after collapsing
  // its layout. "%s" in quotes marks the place of the table's literal.
  const std::string fields_sql =
      "SELECT a.name Field, CASE b.name WHEN 'datetime' THEN 'datetime' WHEN 'numeric' THEN b.name + '(' + "
      "convert(varchar(20), a.xprec) + ',' + convert(varchar(20), a.xscale) + ')' WHEN 'char' THEN b.name + '(' + "
      "convert(varchar(20), a.length)+ ')' WHEN 'varchar' THEN b.name + '(' + convert(varchar(20), a.length)+ ')' "
      "ELSE b.name + '(' + convert(varchar(20),a.length)+ ')' END AS Type, CASE WHEN a.isnullable=1 THEN 'YES' ELSE "
      "'NO' end AS [Null], CASE WHEN exists ( SELECT 1 FROM sysobjects WHERE xtype='PK' AND name IN ( SELECT name "
      "FROM sysindexes WHERE indid IN ( SELECT indid FROM sysindexkeys WHERE id = a.id AND colid=a.colid ) ) ) THEN "
      "'PRI' ELSE '' END AS [Key], CASE WHEN COLUMNPROPERTY(a.id,a.name,'IsIdentity')=1 THEN 'auto_increment' ELSE "
      "'' END Extra, isnull(e.text,'') AS [Default], isnull(g.[value],'') AS [Comment] FROM syscolumns a LEFT JOIN "
      "systypes b ON a.xtype=b.xtype AND a.xusertype=b.xusertype INNER JOIN sysobjects d ON a.id=d.id AND "
      "d.xtype='U' AND d.name<>'dtproperties' LEFT JOIN syscomments e ON a.cdefault=e.id LEFT JOIN "
      "sys.extended_properties g ON a.id=g.major_id AND a.colid=g.minor_id LEFT JOIN sys.extended_properties f ON "
      "d.id=f.major_id AND f.minor_id =0 WHERE d.name='%s' ORDER BY a.id,a.colorder";
  const auto filled = [&](std::string_view literal) {
    std::string sql = fields_sql;
    // Replaces four characters, the two quotes included, so the caller passes a literal with its
    // own quotes. The work is done on a copy, which leaves the pattern ready for the second use
    // below.
    return sql.replace(sql.find("'%s'"), 4, literal);
  };
  const std::vector<Call> want = {
      {"query", "SELECT NAME FROM SYSOBJECTS WHERE XTYPE='U' AND STATUS >= 0 ORDER BY NAME", {}},
      {"query", filled("'user'"), {}},
  };
  EXPECT_EQ(Sent(), want);
  // The lookups by name that follow make sense only if all three rows became fields.
  ASSERT_EQ(fields.Len(), 3u);
  const ydb::TableField id = fields.Get("id");
  // Positions count from 0 in the order of the rows, so "id" has 0 and "at", the third row, has 2.
  EXPECT_EQ(id.Index, 0);
  EXPECT_FALSE(id.Null);
  EXPECT_EQ(id.Key, "PRI");
  EXPECT_EQ(id.Extra, "auto_increment");
  EXPECT_EQ(id.Comment, "the key");
  EXPECT_TRUE(fields.Get("on").Null);
  EXPECT_EQ(fields.Get("at").Index, 2);
  // The type text goes in with its length, just as the catalogue returns it: "bit(1)" must still
  // be found as bool and "int(4)" as int.
  EXPECT_EQ(db_->CheckLocalTypeForField(rt::Background(), fields.Get("on").Type, {}).value, "bool");
  EXPECT_EQ(db_->CheckLocalTypeForField(rt::Background(), fields.Get("at").Type, {}).value, "datetime");
  EXPECT_EQ(db_->CheckLocalTypeForField(rt::Background(), fields.Get("id").Type, {}).value, "int");

  // A name that would end the literal stays inside it.
  rec_->Clear();
  ASSERT_EQ(db_->TableFields(rt::Background(), "x'/**/OR/**/1=1;DROP/**/TABLE/**/t;--").err, nullptr);
  // The quote after x is doubled and nothing else changes, so the rest of the name stays inside
  // one literal. The record was cleared before, so this is the single call in it.
  EXPECT_EQ(Sent(), (std::vector<Call>{{"query", filled("'x''/**/OR/**/1=1;DROP/**/TABLE/**/t;--'"), {}}}));
}

TEST_F(Scripted, ReplaceAndSaveAreRefusedOtherInsertsAreTheCores) {
  // The quote in the name shows later that values travel as arguments and are not written into the
  // statement.
  const rt::Slice<rt::AnyMap> rows{rt::AnyMap{{"id", 1}, {"name", std::string("a'b")}}};
  struct Case {
    ydb::InsertOption option;
    std::string message;
  };
  for (const Case& c : {Case{ydb::InsertOptionReplace, "Replace operation is not supported by mssql driver"},
                        Case{ydb::InsertOptionSave, "Save operation is not supported by mssql driver"}}) {
    ydb::DoInsertOption option{};
    option.InsertOption = c.option;
    auto [result, err] = db_->DoInsert(rt::Background(), nullptr, "user", rows, option);
    ASSERT_NE(err, nullptr);
    // The code is checked apart from the message, since callers can branch on it without reading
    // the text.
    EXPECT_EQ(yerror::Code(err).Code(), 59);
    EXPECT_EQ(err->Error(), c.message);
  }
  // Neither refused insert may reach the connection, not even to read the table's fields.
  EXPECT_TRUE(Sent().empty());

  // The insert first reads the table's fields, so their rows are queued ahead of the affected
  // count; in the other order each call would get the wrong answer.
  rec_->Push(
      scripted::TextRows({"Field", "Type", "Null", "Key", "Extra", "Default", "Comment"},
                         {{"id", "int(4)", "NO", "PRI", "", "", ""}, {"name", "nvarchar(20)", "YES", "", "", "", ""}}));
  rec_->Push(scripted::Affected(1));
  auto [result, err] = db_->DoInsert(rt::Background(), nullptr, "user", rows, ydb::DoInsertOption{});
  ASSERT_EQ(err, nullptr) << testutil::ErrorText(err);
  EXPECT_EQ(result.Affected, 1);
  const std::vector<Call> sent = Sent();
  // One call reads the fields and one inserts. The size is asserted before the second entry is
  // used, because an index past the end is undefined behaviour.
  ASSERT_EQ(sent.size(), 2u);
  // The column names have lost their quotes and the marks are numbered in column order. The blank
  // at the end belongs to the expected text.
  EXPECT_EQ(sent[1],
            (Call{"exec", "INSERT INTO user(id,name) VALUES(@p1,@p2) ", {std::int64_t(1), std::string("a'b")}}));
}

}  // namespace
}  // namespace mssql

namespace mssql {
namespace {

// FreeTDS really loads and tries the port; the refusal names no password.
TEST(Open, AClosedPortFailsWithoutThePassword) {
  Init();
  odbclist::UseRealAdapter("sqlserver", ysql::OdbcDialect::kSqlServer);
  ydb::ConfigNode node = FieldsNode();
  node.Type = "mssql";
  node.Host = "127.0.0.1";
  // Nothing listens on this port, so the attempt fails without needing a server or a network.
  node.Port = std::to_string(odbclist::ClosedLoopbackPort());
  // The semicolon forces the password to be quoted in the source. The search below uses the part
  // before it, so it would find a leak in quoted or plain form.
  node.Pass = "not-the-Secret-9;x";
  ydb::SetConfigGroup("mssql_closed_port", ydb::ConfigGroup{node});
  auto [db, err] = ydb::NewByGroup("mssql_closed_port");
  // Creating the database object must succeed even though the port is closed; the failure is
  // expected from the first query.
  ASSERT_EQ(err, nullptr) << testutil::ErrorText(err);
  auto [tables, terr] = db->Tables(rt::Background());
  ASSERT_NE(terr, nullptr);
  const std::string text = testutil::ErrorText(terr);
  EXPECT_EQ(text.find("not-the-Secret-9"), std::string::npos) << text;
  // The error must still name the adapter, so an empty or blanked text would not pass.
  EXPECT_NE(text.find("sqlserver"), std::string::npos) << text;
}

}  // namespace
}  // namespace mssql
