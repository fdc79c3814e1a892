// The ClickHouse adapter on the server that scripts/test started: each
// test works in a database of its own, dropped afterwards.
#include <gtest/gtest.h>

#include <chrono>

#include "database/ysql/clickhouse_source.h"
#include "database/ysql/ysql.h"
#include "database/ysql/ysqltest/server_link.h"
#include "internal/testutil/testutil.h"

namespace ysql {
namespace {

using testutil::ErrorText;

class ClickhouseServer : public ::testing::Test {
 protected:
  void SetUp() override {
    source_ = ysqltest::ServerLink("YX_TEST_CLICKHOUSE_LINK");
    if (source_.empty()) return;
    auto [parsed, err] = ParseClickhouseSource(source_);
    ASSERT_EQ(err, nullptr) << ErrorText(err);
    parsed_ = parsed;
    database_ = "ysql_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name());
    pool_ = Open(source_);
    MustExec("DROP DATABASE IF EXISTS " + database_);
    MustExec("CREATE DATABASE " + database_);
    ClickhouseSource own = parsed_;
    own.database = database_;
    pool_ = Open(own.String());
  }
  void TearDown() override {
    if (pool_ != nullptr) {
      MustExec("DROP DATABASE IF EXISTS " + database_);
      (void)pool_->Close();
    }
  }

  static std::shared_ptr<Pool> Open(const std::string& source) {
    auto [pool, err] = Pool::Open("clickhouse", source);
    EXPECT_EQ(err, nullptr) << ErrorText(err);
    return pool;
  }
  void MustExec(const std::string& sql, const rt::AnyList& args = {}) {
    auto [r, err] = pool_->ExecContext(rt::Background(), sql, args);
    ASSERT_EQ(err, nullptr) << sql << ": " << ErrorText(err);
  }
  std::vector<Values> Rows(const std::string& sql, const rt::AnyList& args = {}) {
    std::vector<Values> out;
    auto [rows, err] = pool_->QueryContext(rt::Background(), sql, args);
    EXPECT_EQ(err, nullptr) << sql << ": " << ErrorText(err);
    if (err) return out;
    while (rows->Next()) out.push_back(rows->Current());
    EXPECT_EQ(rows->Err(), nullptr) << ErrorText(rows->Err());
    return out;
  }
  std::int64_t Count(const std::string& table) {
    auto rows = Rows("SELECT toInt64(count()) FROM " + table);
    return rows.size() == 1 ? std::get<std::int64_t>(rows[0][0]) : -1;
  }

  std::string source_;
  ClickhouseSource parsed_;
  std::string database_;
  std::shared_ptr<Pool> pool_;
};

TEST_F(ClickhouseServer, HostileTextsRoundTripByteExact) {
  if (pool_ == nullptr) return;
  MustExec("CREATE TABLE t (id UInt32, s String) ENGINE = MergeTree ORDER BY id");
  const std::vector<std::string> texts = {
      "'", "\\", "\\'", "''", "\t", "\n", "\r\n", "\\N", std::string("a\0b", 3), std::string(1, '\0'),
      "é€😀", "\xff\xfe", "$1", "?", "`", "\"", "'); DROP TABLE t; --", "x' OR '1'='1", "/* ? */ -- $2", "",
  };
  for (std::size_t i = 0; i < texts.size(); ++i) {
    MustExec("INSERT INTO t (id, s) VALUES (?, ?)", {rt::Int(i), texts[i]});
  }
  ASSERT_EQ(Count("t"), static_cast<std::int64_t>(texts.size()));
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // Found by the value itself, and read back as it went in.
    auto rows = Rows("SELECT s, id FROM t WHERE s = $1 AND id = $2", {texts[i], rt::Int(i)});
    ASSERT_EQ(rows.size(), 1u) << i;
    EXPECT_EQ(std::get<std::string>(rows[0][0]), texts[i]) << i;
  }
}

TEST_F(ClickhouseServer, NullableDecimalDateTimeAndUuidDecode) {
  if (pool_ == nullptr) return;
  MustExec("CREATE TABLE v (id UInt64, d Nullable(Decimal(10, 2)), ts DateTime, u UUID, f Float64) "
           "ENGINE = MergeTree ORDER BY id");
  Uuid u{};
  for (std::size_t i = 0; i < 16; ++i) u.Bytes[i] = static_cast<std::uint8_t>(i * 16 + 1);
  const ytime::StdTime ts = ytime::StdTime::Date(2021, 3, 4, 5, 6, 7, 0, ytime::UTCLocation());
  MustExec("INSERT INTO v VALUES (?, ?, ?, ?, ?)", {std::uint64_t(1), Decimal{"12.50"}, ts, u, 0.25});
  MustExec("INSERT INTO v VALUES (?, ?, ?, ?, ?)", {std::uint64_t(2), rt::Any(), ts, u, -1.5});
  auto [rows, err] = pool_->QueryContext(rt::Background(), "SELECT * FROM v ORDER BY id");
  ASSERT_EQ(err, nullptr) << ErrorText(err);
  auto [types, terr] = rows->ColumnTypes();
  ASSERT_EQ(terr, nullptr);
  EXPECT_EQ(types[1].DatabaseTypeName(), "Nullable(Decimal(10, 2))");
  EXPECT_EQ(types[1].Nullable(), std::make_pair(true, true));
  EXPECT_EQ(types[2].Nullable(), std::make_pair(false, true));
  std::vector<Values> got;
  while (rows->Next()) got.push_back(rows->Current());
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], (Values{std::uint64_t(1), Decimal{"12.50"}, ts, u, 0.25}));
  EXPECT_EQ(got[1], (Values{std::uint64_t(2), Null{}, ts, u, -1.5}));
}

TEST_F(ClickhouseServer, BatchSendsItsRowsAtCommitAndRollbackDiscardsThem) {
  if (pool_ == nullptr) return;
  MustExec("CREATE TABLE b (id UInt32, s String) ENGINE = MergeTree ORDER BY id");
  for (const bool commit : {false, true}) {
    auto [tx, err] = pool_->BeginTx(rt::Background());
    ASSERT_EQ(err, nullptr) << ErrorText(err);
    auto [stmt, perr] = tx->PrepareContext(rt::Background(), "INSERT INTO b(id,s) VALUES (?,?)");
    ASSERT_EQ(perr, nullptr) << ErrorText(perr);
    for (int i = 1; i <= 3; ++i) {
      auto [r, xerr] = stmt->ExecContext(rt::Background(), {rt::Int(i), "r" + std::to_string(i)});
      ASSERT_EQ(xerr, nullptr) << ErrorText(xerr);
    }
    // Nothing reached the server yet.
    EXPECT_EQ(Count("b"), 0);
    ASSERT_EQ(commit ? tx->Commit() : tx->Rollback(), nullptr);
    EXPECT_EQ(Count("b"), commit ? 3 : 0);
  }
  EXPECT_EQ(pool_->Stats().InUse, 0);
}

TEST_F(ClickhouseServer, ServerExceptionsCarryTheirCodes) {
  if (pool_ == nullptr) return;
  ClickhouseSource wrong_pass = parsed_, unknown = parsed_;
  wrong_pass.password = "not-" + parsed_.password;
  unknown.user = "nobody_here";
  const struct {
    std::string source;
    std::string sql;
    std::int64_t code;
    std::string message_start;
  } cases[] = {
      {wrong_pass.String(), "SELECT 1", 193, "Wrong password for user"},
      {unknown.String(), "SELECT 1", 192, "Unknown user nobody_here"},
      {source_, "SELECT nosuch", 47, "Unknown identifier: nosuch"},
      {source_, "UPDATE x SET a = 1", 62, "Syntax error"},
  };
  for (const auto& c : cases) {
    auto pool = Open(c.source);
    auto [rows, err] = pool->QueryContext(rt::Background(), c.sql);
    const auto* server = err.As<ServerError>();
    ASSERT_NE(server, nullptr) << c.sql << ": " << ErrorText(err);
    EXPECT_EQ(server->Code(), c.code) << c.sql;
    EXPECT_EQ(server->Message().rfind(c.message_start, 0), 0u) << server->Message();
    // Ping authenticates too.
    rt::error ping = pool->PingContext(rt::Background());
    EXPECT_EQ(ping == nullptr, c.code != 192 && c.code != 193) << ErrorText(ping);
    (void)pool->Close();
  }
}

TEST_F(ClickhouseServer, DeadlineStopsTheRequest) {
  if (pool_ == nullptr) return;
  pool_->SetMaxOpenConns(1);
  const auto started = std::chrono::steady_clock::now();
  auto [ctx, cancel] = rt::WithTimeout(rt::Background(), std::chrono::milliseconds(200));
  auto [rows, err] =
      pool_->QueryContext(ctx, "SELECT sum(sleepEachRow(1)) FROM numbers(30) SETTINGS max_block_size = 1");
  cancel();
  EXPECT_EQ(err, rt::ErrDeadlineExceeded()) << ErrorText(err);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(25));
  EXPECT_EQ(Rows("SELECT 1"), (std::vector<Values>{{std::int64_t(1)}}));
}

}  // namespace
}  // namespace ysql
