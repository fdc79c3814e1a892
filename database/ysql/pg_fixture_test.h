// Pools on the PostgreSQL server that scripts/test started; each test
// works in a schema of its own, dropped afterwards.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "database/ysql/ysql.h"
#include "database/ysql/ysqltest/server_link.h"
#include "internal/testutil/testutil.h"

namespace ysql {

class PgServer : public ::testing::Test {
 protected:
  void SetUp() override {
    source_ = ysqltest::ServerLink("YX_TEST_PGSQL_LINK");
    if (source_.empty()) return;
    schema_ = "ysql_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name());
    for (char& c : schema_) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    pool_ = OpenPool();
    MustExec(*pool_, "DROP SCHEMA IF EXISTS " + schema_ + " CASCADE");
    MustExec(*pool_, "CREATE SCHEMA " + schema_);
  }
  void TearDown() override {
    if (pool_ != nullptr) {
      MustExec(*pool_, "DROP SCHEMA IF EXISTS " + schema_ + " CASCADE");
      (void)pool_->Close();
    }
  }

  // A pool on the test database with more pairs after the source, the
  // test's schema first in the search path.
  std::shared_ptr<Pool> OpenPool(const std::string& more = "") {
    auto [pool, err] = Pool::Open("postgres", source_ + " search_path=" + schema_ + " " + more);
    EXPECT_EQ(err, nullptr) << testutil::ErrorText(err);
    return pool;
  }

  static void MustExec(Pool& pool, const std::string& sql, const rt::AnyList& args = {}) {
    auto [r, err] = pool.ExecContext(rt::Background(), sql, args);
    ASSERT_EQ(err, nullptr) << sql << ": " << testutil::ErrorText(err);
  }

  // The single row of sql.
  static Values Row(Pool& pool, const std::string& sql, const rt::AnyList& args = {}) {
    Values row;
    rt::error err = pool.QueryRowContext(rt::Background(), sql, args)->Scan(row);
    EXPECT_EQ(err, nullptr) << sql << ": " << testutil::ErrorText(err);
    return row;
  }
  static Value One(Pool& pool, const std::string& sql, const rt::AnyList& args = {}) {
    Values row = Row(pool, sql, args);
    return row.empty() ? Value{} : row[0];
  }

  std::string source_;
  std::string schema_;
  std::shared_ptr<Pool> pool_;
};

}  // namespace ysql
