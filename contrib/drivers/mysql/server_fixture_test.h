// The driver's tests against the server of YX_TEST_MYSQL_LINK: a
// database of its own per test (so tests run side by side on one server),
// the Sakila schema on request, and a driver that keeps the statements
// its catalogue reads send.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "contrib/drivers/mysql/mysql.h"
#include "database/ydb/ydb.h"
#include "database/ysql/mysql_source.h"
#include "database/ysql/pool.h"
#include "database/ysql/ysqltest/server_link.h"
#include "internal/testutil/testutil.h"

namespace mysql {

// A driver that keeps the statements its catalogue reads send.
class Recording : public Driver {
 public:
  using Driver::Driver;
  static std::vector<std::string>& Sent() {
    static auto* sent = new std::vector<std::string>;
    return *sent;
  }
  rt::Result<rt::Ptr<ydb::DB>> New(const ydb::Core& core, const ydb::ConfigNode&) override {
    return {rt::Ptr<ydb::DB>(std::make_shared<Recording>(core)), nullptr};
  }
  rt::Result<ydb::Result> DoQuery(const rt::Context& ctx, const ydb::LinkPtr& link, std::string_view sql,
                                  const rt::AnyList& args) override {
    Sent().emplace_back(sql);
    return Driver::DoQuery(ctx, link, sql, args);
  }
};

// A database of its own per test on the server of YX_TEST_MYSQL_LINK,
// with the Sakila schema in it, and a group whose node names it.
class Server : public ::testing::Test {
 protected:
  void SetUp() override {
    link_ = ysqltest::ServerLink("YX_TEST_MYSQL_LINK");
    if (link_.empty()) return;
    Init();
    ydb::Register("mysql-recording", rt::Ptr<ydb::Driver>(std::make_shared<Recording>()));
    database_ = std::string("yx_drv_") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    auto [admin, err] = ysql::Pool::Open("mysql", link_);
    ASSERT_EQ(err, nullptr);
    admin_ = admin;
    Exec(admin_, "DROP DATABASE IF EXISTS `" + database_ + "`");
    Exec(admin_, "CREATE DATABASE `" + database_ + "` CHARACTER SET utf8mb4");
    auto [s, perr] = ysql::ParseMysqlSource(link_);
    ASSERT_EQ(perr, nullptr);
    source_ = s;
    source_.database = database_;
    group_ = database_;
    ydb::SetConfigGroup(group_, {Node("mysql")});
  }
  void TearDown() override {
    if (!admin_) return;
    Exec(admin_, "DROP DATABASE IF EXISTS `" + database_ + "`");
    (void)admin_->Close();
  }

  ydb::ConfigNode Node(const std::string& type) const {
    ydb::ConfigNode n{};
    n.Type = type, n.User = source_.user, n.Pass = source_.password, n.Protocol = "tcp";
    n.Host = source_.host, n.Port = std::to_string(source_.port), n.Name = database_;
    return n;
  }

  static void Exec(const std::shared_ptr<ysql::Pool>& pool, const std::string& sql) {
    auto [r, err] = pool->ExecContext(rt::Background(), sql);
    ASSERT_EQ(err, nullptr) << sql << ": " << testutil::ErrorText(err);
  }

  // The Sakila schema, statement by statement on one connection.
  void LoadSakila() {
    auto [pool, err] = ysql::Pool::Open("mysql", source_.String());
    ASSERT_EQ(err, nullptr);
    pool->SetMaxOpenConns(1);
    std::ifstream in(std::string(std::getenv("YX_TEST_SOURCE_DIR")) + "/testdata/sakila/mysql-sakila-schema.sql");
    ASSERT_TRUE(in) << "the Sakila schema is missing";
    std::string line, statement, delimiter = ";";
    while (std::getline(in, line)) {
      if (line.rfind("DELIMITER ", 0) == 0) {
        delimiter = line.substr(10);
        continue;
      }
      if (statement.empty() && (line.empty() || line.rfind("--", 0) == 0 || line.rfind("USE ", 0) == 0 ||
                                line.find(" SCHEMA ") != std::string::npos)) {
        continue;
      }
      // The schema names its own database in places.
      for (std::size_t at; (at = line.find("sakila.")) != std::string::npos;) line.erase(at, 7);
      statement += line + "\n";
      const std::size_t end = statement.rfind(delimiter);
      if (end != std::string::npos && statement.find_first_not_of(" \n", end + delimiter.size()) == std::string::npos) {
        Exec(pool, statement.substr(0, end));
        statement.clear();
      }
    }
    (void)pool->Close();
  }

  rt::Ptr<ydb::DB> Db() {
    auto [db, err] = ydb::NewByGroup(group_);
    EXPECT_EQ(err, nullptr) << testutil::ErrorText(err);
    return db;
  }

  std::string link_, database_, group_;
  ysql::MysqlSource source_;
  std::shared_ptr<ysql::Pool> admin_;
};

}  // namespace mysql
