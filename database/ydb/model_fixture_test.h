// Models on a SQLite file of the test's folder through a driver that quotes
// with backquotes, as MySQL does, and reads the primary key from the
// catalogue; statements go through the recording adapter.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/ydb/commit_fixture_test.h"
#include "database/ydb/test_driver_test.h"
#include "database/ydb/ydb.h"
#include "errors/yerror/yerror.h"
#include "internal/testutil/temp_folder.h"
#include "internal/testutil/testutil.h"

namespace ydbtest {

class SqliteKeyDB : public SqliteDB {
 public:
  using SqliteDB::SqliteDB;
  rt::Result<ydb::TableFieldMap> TableFields(const rt::Context& ctx, std::string_view table,
                                             std::string_view schema) override {
    // A catalogue that cannot be read, for the tables named so.
    if (table.starts_with("unreadable_")) {
      return {{}, yerror::Newf("the columns of table \"%s\" cannot be read", table)};
    }
    auto [columns, err] = SqliteDB::TableFields(ctx, table, schema);
    if (err) return {{}, err};
    auto [pool, perr] = db()->Master();
    if (perr) return {{}, perr};
    auto [rows, qerr] = pool->QueryContext(ctx, "SELECT name FROM pragma_table_info(?) WHERE pk>0 ORDER BY pk",
                                           {std::string(table)});
    if (qerr) return {{}, qerr};
    while (rows->Next()) {
      const std::string name = std::get<std::string>(rows->Current()[0]);
      columns.Ref(name).Key = "PRI";
    }
    return {columns, rows->Err()};
  }
};

class SqliteKeyDriver : public ydb::Driver {
 public:
  rt::Result<rt::Ptr<ydb::DB>> New(const ydb::Core& core, const ydb::ConfigNode&) override {
    return {rt::Ptr<ydb::DB>(std::make_shared<SqliteKeyDB>(core, "ydbrec")), nullptr};
  }
};

class ModelTest : public CommitStep {
 public:
  void SetUp() override {
    CommitStep::SetUp();
    ydb::Register("sqlitemodel", rt::Ptr<ydb::Driver>(std::make_shared<SqliteKeyDriver>()));
    db_ = Handle();
    Exec("CREATE TABLE user(id INTEGER PRIMARY KEY, nickname TEXT, password TEXT, age INTEGER, uid INTEGER)");
    Exec("INSERT INTO user VALUES(1,'ann','a1',16,10),(2,'bob','b2',18,20),(3,'cid',NULL,30,30),(4,'',"
         "'d4',NULL,40)");
    Exec("CREATE TABLE user_detail(uid INTEGER PRIMARY KEY, address TEXT)");
    Exec("CREATE TABLE account(id INTEGER, nickname TEXT, password TEXT)");
    Exec("CREATE TABLE pair(b INTEGER, a INTEGER, c TEXT, PRIMARY KEY(a, b))");
    Exec("CREATE TABLE nothing_here(x INTEGER)");
    rec_->Clear();
  }

  // An object of a group of its own, with the table prefix given.
  rt::Ptr<ydb::DB> Handle(const std::string& prefix = "") {
    ydb::ConfigNode node{};
    node.Type = "sqlitemodel";
    node.Name = At("a.db");
    node.Prefix = prefix;
    const std::string group = "model" + std::to_string(++groups_);
    ydb::SetConfigGroup(group, {node});
    auto [db, err] = ydb::NewByGroup(group);
    EXPECT_EQ(err, nullptr) << testutil::ErrorText(err);
    return db;
  }

  void Exec(const std::string& sql) {
    auto [r, err] = db_->Exec(rt::Background(), sql);
    ASSERT_EQ(err, nullptr) << sql << ": " << testutil::ErrorText(err);
  }

  rt::Ptr<ydb::Model> M(const rt::AnyList& tables = {"user"}) { return db_->GetCore()->Model(tables); }

  // The ids of the rows of user that the model's conditions select, run
  // on SQLite.
  std::vector<std::int64_t> Ids(const rt::Ptr<ydb::Model>& m) {
    const ydb::WhereText w = m->whereBuilder->Build();
    std::string sql = "SELECT user.id FROM " + m->tables;
    if (!w.sql.empty()) sql += " WHERE " + w.sql;
    sql += " ORDER BY user.id";
    auto [res, err] = db_->Query(rt::Background(), sql, w.args);
    EXPECT_EQ(err, nullptr) << sql << ": " << testutil::ErrorText(err);
    std::vector<std::int64_t> ids;
    for (const ydb::Record& row : res) ids.push_back(row.Get("id")->Int64());
    return ids;
  }

  rt::Ptr<ydb::DB> db_;
  inline static int groups_ = 0;
};

}  // namespace ydbtest
