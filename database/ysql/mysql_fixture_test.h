// A fixture for the MySQL adapter's tests against the server of
// YX_TEST_MYSQL_LINK: each test gets a database of its own, named after
// it, so tests can run side by side on one server, and a pool on it.
#pragma once

#include <gtest/gtest.h>

#include "database/ysql/mysql_source.h"
#include "database/ysql/pool.h"
#include "database/ysql/rows.h"
#include "database/ysql/ysqltest/server_link.h"
#include "internal/testutil/testutil.h"

namespace ysql {

class MysqlServer : public ::testing::Test {
 protected:
  void SetUp() override {
    link_ = ysqltest::ServerLink("YX_TEST_MYSQL_LINK");
    if (link_.empty()) return;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    database_ = std::string("yx_ysql_") + info->name();
    auto [admin, err] = Pool::Open("mysql", link_);
    ASSERT_EQ(err, nullptr) << testutil::ErrorText(err);
    admin_ = admin;
    Must(admin_, "DROP DATABASE IF EXISTS `" + database_ + "`");
    Must(admin_, "CREATE DATABASE `" + database_ + "` CHARACTER SET utf8mb4");
    pool_ = OpenWith("");
  }
  void TearDown() override {
    if (pool_) (void)pool_->Close();
    if (admin_) {
      Must(admin_, "DROP DATABASE IF EXISTS `" + database_ + "`");
      (void)admin_->Close();
    }
  }

  // A pool on the test's database, with options ("parseTime=true") added.
  std::shared_ptr<Pool> OpenWith(const std::string& options) {
    auto [s, perr] = ParseMysqlSource(link_);
    EXPECT_EQ(perr, nullptr) << testutil::ErrorText(perr);
    s.database = database_;
    std::string source = s.String();
    if (!options.empty()) source += (s.options.empty() ? "?" : "&") + options;
    auto [pool, err] = Pool::Open("mysql", source);
    EXPECT_EQ(err, nullptr) << testutil::ErrorText(err);
    return pool;
  }

  static void Must(const std::shared_ptr<Pool>& pool, const std::string& sql, const rt::AnyList& args = {}) {
    auto [r, err] = pool->ExecContext(rt::Background(), sql, args);
    ASSERT_EQ(err, nullptr) << sql << ": " << testutil::ErrorText(err);
  }

  // Every row of a query.
  static std::vector<Values> All(const std::shared_ptr<Pool>& pool, const std::string& sql, const rt::AnyList& args = {}) {
    auto [rows, err] = pool->QueryContext(rt::Background(), sql, args);
    EXPECT_EQ(err, nullptr) << sql << ": " << testutil::ErrorText(err);
    std::vector<Values> out;
    if (err) return out;
    while (rows->Next()) out.push_back(rows->Current());
    EXPECT_EQ(rows->Err(), nullptr);
    (void)rows->Close();
    return out;
  }

  std::string link_;
  std::string database_;
  std::shared_ptr<Pool> admin_;
  std::shared_ptr<Pool> pool_;
};

}  // namespace ysql
