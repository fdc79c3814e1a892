// Database objects of the SQLite driver on files of the test's own folder;
// every statement goes through a recording adapter in pass-through mode,
// so its exact text and arguments can be read back.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include "contrib/drivers/sqlite/sqlite.h"
#include "database/ysql/sqlite_driver.h"
#include "database/ysql/ysql.h"
#include "database/ysql/ysqltest/ysqltest.h"
#include "internal/testutil/temp_folder.h"
#include "internal/testutil/testutil.h"

namespace sqlitetest {

class SqliteFixture : public testutil::TempFolder {
 protected:
  void SetUp() override {
    TempFolder::SetUp();
    rec_ = Recorder();
    rec_->Clear();
  }

  // The wire name "sqlite" records, then reaches the engine.
  static std::shared_ptr<ysqltest::Recorder> Recorder() {
    static auto rec = [] {
      sqlite::Init();
      ysql::Register("sqlite-engine", ysql::NewSqliteDriver());
      return ysqltest::Recorder::Register("sqlite", "sqlite-engine");
    }();
    return rec;
  }

  // An object of a group of the test's own on the file.
  rt::Ptr<ydb::DB> Build(const std::string& file = "a.db", const std::string& prefix = "") {
    ydb::ConfigNode node{};
    node.Type = "sqlite";
    node.Name = At(file);
    node.Prefix = prefix;
    const std::string group = ::testing::UnitTest::GetInstance()->current_test_info()->name() + std::string("_") + file;
    ydb::SetConfigGroup(group, {node});
    auto [db, err] = ydb::NewByGroup(group);
    EXPECT_EQ(err, nullptr) << testutil::ErrorText(err);
    return db;
  }

  static void MustExec(const rt::Ptr<ydb::DB>& db, const std::string& sql, const rt::AnyList& args = {}) {
    auto [r, err] = db->Exec(rt::Background(), sql, args);
    ASSERT_EQ(err, nullptr) << sql << ": " << testutil::ErrorText(err);
  }

  // Runs a whole script on the file with the engine itself.
  void LoadScript(const std::string& file, const std::string& script) {
    sqlite3* conn = nullptr;
    ASSERT_EQ(sqlite3_open(At(file).c_str(), &conn), SQLITE_OK);
    char* message = nullptr;
    const int rc = sqlite3_exec(conn, script.c_str(), nullptr, nullptr, &message);
    const std::string text = message ? message : "";
    sqlite3_free(message);
    sqlite3_close(conn);
    ASSERT_EQ(rc, SQLITE_OK) << text;
  }

  // The most parameters the library takes in one statement.
  static int ParameterLimit() {
    sqlite3* conn = nullptr;
    if (sqlite3_open(":memory:", &conn) != SQLITE_OK) return -1;
    const int limit = sqlite3_limit(conn, SQLITE_LIMIT_VARIABLE_NUMBER, -1);
    sqlite3_close(conn);
    return limit;
  }

  // The statements sent as writes since the test began (or the last clear).
  std::vector<ysqltest::Call> Execs() const {
    std::vector<ysqltest::Call> out;
    for (const auto& call : rec_->Calls()) {
      if (call.kind == "exec") out.push_back(call);
    }
    return out;
  }

  std::shared_ptr<ysqltest::Recorder> rec_;
};

}  // namespace sqlitetest
