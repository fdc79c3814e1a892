// Database objects of the "pgsql" driver on the PostgreSQL server that
// scripts/test started. Each test has a namespace of its own (dropped
// afterwards) that its node names; every statement the driver sends is
// recorded on its way to the real adapter.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "contrib/drivers/pgsql/pgsql.h"
#include "database/ydb/ydb.h"
#include "database/ysql/pg_driver.h"
#include "database/ysql/pg_source.h"
#include "database/ysql/ysql.h"
#include "database/ysql/ysqltest/server_link.h"
#include "database/ysql/ysqltest/ysqltest.h"
#include "internal/testutil/testutil.h"

namespace pgsql {

// The Sakila schema in the test's namespace: the dump without what only
// its owner may do (ownership, the language, the public schema's rights).
inline std::string SakilaIn(const std::string& ns) {
  std::ifstream file(std::string(YX_SOURCE_ROOT) + "/testdata/sakila/postgres-sakila-schema.sql");
  EXPECT_TRUE(file) << "the Sakila fixture is missing from testdata/sakila";
  std::string line, out;
  while (std::getline(file, line)) {
    if (line.find("OWNER TO") != std::string::npos || line.find("PROCEDURAL LANGUAGE") != std::string::npos ||
        line.rfind("COMMENT ON SCHEMA", 0) == 0 || line.rfind("REVOKE", 0) == 0 || line.rfind("GRANT", 0) == 0 ||
        line.find("default_with_oids") != std::string::npos) {
      continue;
    }
    if (line.rfind("SET search_path", 0) == 0) line = "SET search_path = " + ns + ", pg_catalog;";
    out += line + "\n";
  }
  return out;
}

// The statements the driver sends, passed on to the real adapter.
inline std::shared_ptr<ysqltest::Recorder> Recorded() {
  static auto rec = [] {
    ysql::Register("pgreal", ysql::NewPgDriver());
    return ysqltest::Recorder::Register("postgres", "pgreal");
  }();
  return rec;
}

class PgsqlServer : public ::testing::Test {
 protected:
  void SetUp() override {
    source_ = ysqltest::ServerLink("YX_TEST_PGSQL_LINK");
    if (source_.empty()) return;
    Init();
    rec_ = Recorded();
    ns_ = "pgsql_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name());
    for (char& c : ns_) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto [pool, err] = ysql::Pool::Open("pgreal", source_);
    ASSERT_EQ(err, nullptr);
    admin_ = pool;
    AdminExec("DROP SCHEMA IF EXISTS " + ns_ + " CASCADE; CREATE SCHEMA " + ns_);
    db_ = NewDB(Node());
  }
  void TearDown() override {
    if (admin_ != nullptr) AdminExec("DROP SCHEMA IF EXISTS " + ns_ + " CASCADE");
  }

  // The node of the test database, with the test's namespace.
  ydb::ConfigNode Node() const {
    auto [s, err] = ysql::ParsePgSource(source_);
    EXPECT_EQ(err, nullptr);
    ydb::ConfigNode node{};
    node.Type = "pgsql";
    node.User = s.Get("user");
    node.Pass = s.Get("password");
    node.Host = s.Get("host");
    node.Port = s.Get("port");
    node.Name = s.Get("dbname");
    node.Namespace = ns_;
    return node;
  }
  rt::Ptr<ydb::DB> NewDB(const ydb::ConfigNode& node) {
    const std::string group = ns_ + "_" + std::to_string(++groups_);
    ydb::SetConfigGroup(group, ydb::ConfigGroup{node});
    auto [db, err] = ydb::NewByGroup(group);
    EXPECT_EQ(err, nullptr) << testutil::ErrorText(err);
    return db;
  }

  void AdminExec(const std::string& sql) {
    auto [r, err] = admin_->ExecContext(rt::Background(), sql);
    ASSERT_EQ(err, nullptr) << sql << ": " << testutil::ErrorText(err);
  }
  // The statements sent since the last call.
  std::vector<std::string> Sent() {
    std::vector<std::string> out;
    const auto calls = rec_->Calls();
    for (std::size_t i = seen_; i < calls.size(); ++i) {
      if (!calls[i].sql.empty()) out.push_back(calls[i].sql);
    }
    seen_ = calls.size();
    return out;
  }

  std::string source_;
  std::string ns_;
  std::shared_ptr<ysql::Pool> admin_;
  std::shared_ptr<ysqltest::Recorder> rec_;
  rt::Ptr<ydb::DB> db_;
  int groups_ = 0;
  std::size_t seen_ = 0;
};

}  // namespace pgsql
