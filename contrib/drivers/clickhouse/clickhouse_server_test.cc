// The driver on clickhouse-server 18.16.
#include "contrib/drivers/clickhouse/clickhouse_fixture_test.h"
#include "database/ysql/errors.h"
#include "os/ytime/ytime.h"
#include "util/yconv/yconv.h"

namespace clickhouse {
namespace {

using testutil::ErrorText;

class Server : public ClickhouseServer {
 protected:
  void CreateUser(const std::string& table = "user") {
    AdminExec("CREATE TABLE " + database_ + "." + table +
              " (id UInt32, name String, age UInt8 DEFAULT 7) ENGINE = MergeTree ORDER BY id");
    AdminExec("INSERT INTO " + database_ + "." + table + " VALUES (1, 'a', 10), (2, 'b', 20)");
  }
};

TEST_F(Server, UpdatesAndDeletesAreMutations) {
  if (db_ == nullptr) return;
  CreateUser();
  CreateUser("u");
  const auto ctx = rt::Background();
  const struct {
    std::function<rt::Result<ydb::SqlResult>()> run;
    std::string sent;
    std::string check;
    std::vector<std::string> want;
  } cases[] = {
      {[&] { return db_->DoUpdate(ctx, nullptr, "user", rt::Any(rt::AnyMap{{"name", rt::Any("x")}}), " WHERE id=?", {1}); },
       "exec:ALTER TABLE user UPDATE name=$1 WHERE id=$2", "SELECT name FROM user ORDER BY id", {"x", "b"}},
      {[&] { return db_->DoUpdate(ctx, nullptr, "user", rt::Any("name='y'"), " WHERE id=2"); },
       "exec:ALTER TABLE user UPDATE name='y' WHERE id=2", "SELECT name FROM user ORDER BY id", {"x", "y"}},
      {[&] { return db_->DoDelete(ctx, nullptr, "user", " WHERE id=?", {1}); }, "exec:ALTER TABLE user DELETE WHERE id=$1",
       "SELECT id FROM user ORDER BY id", {"2"}},
      {[&] { return db_->DoUpdate(ctx, nullptr, "u", rt::Any(rt::AnyMap{{"age", rt::Any(rt::Int(99))}}), " WHERE id=1"); },
       "exec:ALTER TABLE u UPDATE age=$1 WHERE id=1", "SELECT age FROM u ORDER BY id", {"99", "20"}},
      {[&] { return db_->DoDelete(ctx, nullptr, "u", " WHERE 1=1"); }, "exec:ALTER TABLE u DELETE WHERE 1=1",
       "SELECT count() FROM u", {"0"}},
  };
  for (const auto& c : cases) {
    Sent();
    auto [r, err] = c.run();
    ASSERT_EQ(err, nullptr) << c.sent << ": " << ErrorText(err);
    EXPECT_EQ(SentStarting("exec:"), std::vector<std::string>{c.sent});
    WaitForMutations();
    EXPECT_EQ(Column(c.check), c.want) << c.sent;
  }
  // A read is never rewritten.
  Sent();
  EXPECT_EQ(Column("SELECT count() FROM user WHERE name != 'DELETE FROM user'"), std::vector<std::string>{"1"});
}

TEST_F(Server, InsertRunsOnePreparedStatementPerColumnSetInOneBatch) {
  if (db_ == nullptr) return;
  CreateUser();
  AdminExec("TRUNCATE TABLE " + database_ + ".user");
  rt::Slice<rt::AnyMap> rows;
  rows.Append(rt::AnyMap{{"id", rt::Any(rt::Int(1))}, {"name", rt::Any("a")}});
  rows.Append(rt::AnyMap{{"id", rt::Any(rt::Int(2))}, {"name", rt::Any("b")}, {"age", rt::Any(rt::Int(30))}});
  rows.Append(rt::AnyMap{{"id", rt::Any(rt::Int(3))}, {"name", rt::Any("c")}, {"nosuch", rt::Any(rt::Int(1))}});
  Sent();
  auto [r, err] = db_->DoInsert(rt::Background(), nullptr, "user", rows, ydb::DoInsertOption{});
  ASSERT_EQ(err, nullptr) << ErrorText(err);
  std::vector<std::string> writes;
  for (const std::string& s : Sent()) {
    if (s.rfind("query:", 0) != 0) writes.push_back(s);
  }
  EXPECT_EQ(writes, (std::vector<std::string>{
                        "begin:", "prepare:INSERT INTO user(id,name) VALUES (?,?)",
                        "exec:INSERT INTO user(id,name) VALUES (?,?)", "exec:INSERT INTO user(id,name) VALUES (?,?)",
                        "prepare:INSERT INTO user(id,name,age) VALUES (?,?,?)",
                        "exec:INSERT INTO user(id,name,age) VALUES (?,?,?)", "commit:"}));
  // The row without age takes the column's default, not null.
  EXPECT_EQ(Column("SELECT concat(toString(id), name, toString(age)) FROM user ORDER BY id"),
            (std::vector<std::string>{"1a7", "2b30", "3c7"}));
}

TEST_F(Server, AFailedInsertLeavesNothingAndNoConnectionInUse) {
  if (db_ == nullptr) return;
  CreateUser();
  AdminExec("TRUNCATE TABLE " + database_ + ".user");
  const struct {
    rt::Any bad;
    std::string error_start;
  } cases[] = {
      {rt::Any(rt::AnyMap{{"k", rt::Any(1)}}), "sql: converting argument $1"},  // refused by the client
      {rt::Any("not a number"), "clickhouse: code "},                            // refused by the server
  };
  for (const auto& c : cases) {
    rt::Slice<rt::AnyMap> rows;
    rows.Append(rt::AnyMap{{"id", rt::Any(rt::Int(1))}, {"name", rt::Any("a")}});
    rows.Append(rt::AnyMap{{"id", c.bad}, {"name", rt::Any("b")}});
    auto [r, err] = db_->DoInsert(rt::Background(), nullptr, "user", rows, ydb::DoInsertOption{});
    EXPECT_NE(ErrorText(err).find(c.error_start), std::string::npos) << ErrorText(err);
    auto [pool, perr] = db_->Master();
    ASSERT_EQ(perr, nullptr);
    EXPECT_EQ(pool->Stats().InUse, 0);
    EXPECT_EQ(Column("SELECT count() FROM user"), std::vector<std::string>{"0"});
  }
}

TEST_F(Server, TablesAndColumnsOfTheNodesDatabaseOnly) {
  if (db_ == nullptr) return;
  CreateUser();
  AdminExec("CREATE TABLE " + database_ + ".`it's` (x UInt8) ENGINE = Memory");
  const std::string other = database_ + "_other";
  AdminExec("CREATE DATABASE " + other);
  AdminExec("CREATE TABLE " + other + ".user (zzz String, id UInt64) ENGINE = Memory");
  auto [tables, terr] = db_->Tables(rt::Background());
  ASSERT_EQ(terr, nullptr) << ErrorText(terr);
  std::vector<std::string> names(tables.begin(), tables.end());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"it's", "user"}));

  Sent();
  auto [fields, ferr] = db_->TableFields(rt::Background(), "user");
  ASSERT_EQ(ferr, nullptr) << ErrorText(ferr);
  // This server has no position column: the statement is sent again without it.
  const auto sent = Sent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_NE(sent[0].find("name,position,"), std::string::npos);
  EXPECT_EQ(sent[1].find("position"), std::string::npos);
  ASSERT_EQ(fields.Len(), 3);
  EXPECT_EQ(fields.Get("id").Index.v, 0);
  EXPECT_EQ(fields.Get("name").Index.v, 1);
  EXPECT_EQ(fields.Get("age").Index.v, 2);
  EXPECT_EQ(yconv::String(fields.Get("age").Default), "7");
  EXPECT_FALSE(fields.Contains("zzz"));

  // Every column of an update is sent, none of the other database's.
  auto [r, err] = db_->DoUpdate(rt::Background(), nullptr, "user",
                                rt::Any(rt::AnyMap{{"name", rt::Any("n")}, {"age", rt::Any(rt::Int(5))}, {"zzz", rt::Any("z")}}),
                                " WHERE id=1");
  ASSERT_EQ(err, nullptr) << ErrorText(err);
  EXPECT_EQ(SentStarting("exec:"), std::vector<std::string>{"exec:ALTER TABLE user UPDATE name=$1,age=$2 WHERE id=1"});
  WaitForMutations();
  EXPECT_EQ(Column("SELECT concat(name, toString(age)) FROM user WHERE id=1"), std::vector<std::string>{"n5"});
}

TEST_F(Server, PingReportsTheServersCode) {
  if (db_ == nullptr) return;
  EXPECT_EQ(db_->PingMaster(), nullptr);
  EXPECT_EQ(db_->PingSlave(), nullptr);
  auto [parsed, err] = ysql::ParseClickhouseSource(source_);
  ASSERT_EQ(err, nullptr);
  const struct {
    std::string user;
    std::string pass;
    std::string start;
  } cases[] = {{"nobody_here", parsed.password, "[192]Unknown user nobody_here"},
               {parsed.user, parsed.password + "x", "[193]Wrong password for user " + parsed.user}};
  for (const auto& c : cases) {
    ysql::ClickhouseSource s = parsed;
    s.user = c.user;
    s.password = c.pass;
    ydb::ConfigNode node = Node();
    node.Link = s.String();
    rt::error ping = NewDB(node)->PingMaster();
    EXPECT_EQ(ErrorText(ping).rfind(c.start, 0), 0u) << ErrorText(ping);
  }
}

TEST_F(Server, ZeroTimeIsWrittenAsNull) {
  if (db_ == nullptr) return;
  AdminExec("CREATE TABLE " + database_ + ".ev (id UInt32, at Nullable(DateTime)) ENGINE = Memory");
  const ytime::StdTime at = ytime::StdTime::Date(2021, 1, 2, 3, 4, 5, 0, ytime::UTCLocation());
  rt::Slice<rt::AnyMap> rows;
  for (const auto& [id, t] : {std::pair{1, ytime::Time()}, std::pair{2, ytime::Time(at)}}) {
    auto [m, cerr] = db_->ConvertDataForRecord(rt::Background(), rt::Any(rt::AnyMap{{"id", rt::Any(rt::Int(id))},
                                                                                     {"at", rt::Any(t)}}));
    ASSERT_EQ(cerr, nullptr) << ErrorText(cerr);
    rows.Append(m);
  }
  auto [r, err] = db_->DoInsert(rt::Background(), nullptr, "ev", rows, ydb::DoInsertOption{});
  ASSERT_EQ(err, nullptr) << ErrorText(err);
  EXPECT_EQ(Column("SELECT ifNull(toString(at), 'null') FROM ev ORDER BY id"),
            (std::vector<std::string>{"null", "2021-01-02 03:04:05"}));
}

}  // namespace
}  // namespace clickhouse
