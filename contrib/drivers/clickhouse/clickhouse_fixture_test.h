// Database objects of the "clickhouse" driver on the server that
// scripts/test started. Each test has a database of its own (dropped
// afterwards) that its node names; every statement the driver sends is
// recorded on its way to the real adapter.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "contrib/drivers/clickhouse/clickhouse.h"
#include "database/ydb/ydb.h"
#include "database/ysql/clickhouse_driver.h"
#include "database/ysql/clickhouse_source.h"
#include "database/ysql/ysql.h"
#include "database/ysql/ysqltest/server_link.h"
#include "database/ysql/ysqltest/ysqltest.h"
#include "internal/testutil/testutil.h"

namespace clickhouse {

class ClickhouseServer : public ::testing::Test {
 protected:
  void SetUp() override {
    source_ = ysqltest::ServerLink("YX_TEST_CLICKHOUSE_LINK");
    if (source_.empty()) return;
    Init();
    ysql::Register("chreal", ysql::NewClickhouseDriver());
    rec_ = ysqltest::Recorder::Register("clickhouse", "chreal");
    database_ = "ch_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name());
    auto [pool, err] = ysql::Pool::Open("chreal", source_);
    ASSERT_EQ(err, nullptr) << testutil::ErrorText(err);
    admin_ = pool;
    AdminExec("DROP DATABASE IF EXISTS " + database_);
    AdminExec("CREATE DATABASE " + database_);
    db_ = NewDB(Node());
  }
  void TearDown() override {
    if (admin_ == nullptr) return;
    for (const std::string& d : {database_, database_ + "_other"}) AdminExec("DROP DATABASE IF EXISTS " + d);
    (void)admin_->Close();
  }

  // The node of the test's database, by the server's link.
  ydb::ConfigNode Node() const {
    ydb::ConfigNode node{};
    node.Type = "clickhouse";
    node.Link = source_;
    node.Name = database_;
    return node;
  }
  rt::Ptr<ydb::DB> NewDB(const ydb::ConfigNode& node) {
    const std::string group = database_ + "_" + std::to_string(++groups_);
    ydb::SetConfigGroup(group, ydb::ConfigGroup{node});
    auto [db, err] = ydb::NewByGroup(group);
    EXPECT_EQ(err, nullptr) << testutil::ErrorText(err);
    return db;
  }

  void AdminExec(const std::string& sql) {
    auto [r, err] = admin_->ExecContext(rt::Background(), sql);
    ASSERT_EQ(err, nullptr) << sql << ": " << testutil::ErrorText(err);
  }
  // The first column of every row, as text.
  std::vector<std::string> Column(const std::string& sql) {
    std::vector<std::string> out;
    auto [result, err] = db_->GetAll(rt::Background(), sql);
    EXPECT_EQ(err, nullptr) << sql << ": " << testutil::ErrorText(err);
    for (const ydb::Record& row : result) out.push_back(row.Value(0) ? row.Value(0)->String() : "<none>");
    return out;
  }
  // Waits until the server has run every mutation of the test's database.
  void WaitForMutations() {
    const std::string sql = "SELECT count() FROM system.mutations WHERE database = '" + database_ + "' AND is_done = 0";
    EXPECT_TRUE(testutil::WaitFor([&] { return Column(sql) == std::vector<std::string>{"0"}; }))
        << "mutations of " << database_ << " not done";
  }
  // The calls since the last call, as "kind:sql".
  std::vector<std::string> Sent() {
    std::vector<std::string> out;
    const auto calls = rec_->Calls();
    for (std::size_t i = seen_; i < calls.size(); ++i) out.push_back(calls[i].kind + ":" + calls[i].sql);
    seen_ = calls.size();
    return out;
  }
  // The sent statements that start with prefix.
  std::vector<std::string> SentStarting(const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& s : Sent()) {
      if (s.rfind(prefix, 0) == 0) out.push_back(s);
    }
    return out;
  }

  std::string source_;
  std::string database_;
  std::shared_ptr<ysql::Pool> admin_;
  std::shared_ptr<ysqltest::Recorder> rec_;
  rt::Ptr<ydb::DB> db_;
  int groups_ = 0;
  std::size_t seen_ = 0;
};

}  // namespace clickhouse
