#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "database/ysql/errors.h"
#include "database/ysql/odbc_fixture_test.h"
#include "database/ysql/odbc_source.h"
#include "internal/rt/format.h"
#include "internal/testutil/testutil.h"

namespace ysql {
namespace {

using Rows = std::vector<Values>;
Value Text(const char* s) { return std::string(s); }
Value Int(std::int64_t n) { return n; }

std::string Name(const ::testing::TestParamInfo<OdbcBackend>& info) {
  return info.param == OdbcBackend::kPostgres ? "Postgres" : "Sqlite";
}

#define SKIP_WITHOUT_SERVER() \
  if (skipped_) return

TEST_P(OdbcDriverTest, BindsAndReadsEachKindWithNulls) {
  SKIP_WITHOUT_SERVER();
  auto conn = OpenWithTable("odbc_kinds",
                            "id {int} PRIMARY KEY, name {text}, score {real}, data {bytes}, at {time}, flag {bool}, "
                            "body {long}");
  ASSERT_NE(conn, nullptr);
  // sqliteodbc keeps milliseconds.
  const ytime::StdTime at = ytime::StdTime::Date(2024, 1, 2, 3, 4, 5, 123000000, ytime::UTCLocation());
  const rt::Bytes data{0x00, 0xff, 0x27, 0x5c};
  // Longer than a read piece and than a short parameter.
  std::string body;
  for (int i = 0; body.size() < 20000; ++i) body += std::to_string(i) + ",";
  MustExec(*conn, "INSERT INTO odbc_kinds VALUES(?, ?, ?, ?, ?, ?, ?)",
           {std::int64_t(1), std::string("ann"), 1.5, data, at, true, body});
  MustExec(*conn, "INSERT INTO odbc_kinds VALUES(?, ?, ?, ?, ?, ?, ?)",
           {std::int64_t(2), Null{}, Null{}, Null{}, Null{}, Null{}, Null{}});
  auto [rows, err] = conn->Query("SELECT id, name, score, data, at, flag, body FROM odbc_kinds ORDER BY id", {});
  ASSERT_EQ(err, nullptr) << testutil::ErrorText(err);
  struct Column {
    std::string name, pg_type, sqlite_type;
    const rt::Type* scan;
  };
  const std::vector<Column> want = {
      {"id", "INT8", "INTEGER", rt::TypeOf<std::int64_t>()},
      {"name", "VARCHAR", "VARCHAR", rt::TypeOf<std::string>()},
      {"score", "FLOAT8", "DOUBLE", rt::TypeOf<double>()},
      {"data", "BYTEA", "BLOB", rt::TypeOf<rt::Bytes>()},
      {"at", "TIMESTAMP WITHOUT TIME ZONE", "TIMESTAMP", rt::TypeOf<ytime::StdTime>()},
      {"flag", "BOOL", "BOOLEAN", rt::TypeOf<bool>()},
      {"body", "TEXT", "TEXT", rt::TypeOf<std::string>()},
  };
  ASSERT_EQ(rows->Columns().size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    const ColumnInfo& c = rows->Columns()[i];
    EXPECT_EQ(c.name, want[i].name);
    EXPECT_EQ(c.database_type, GetParam() == OdbcBackend::kPostgres ? want[i].pg_type : want[i].sqlite_type) << c.name;
    EXPECT_EQ(c.scan_type, want[i].scan) << c.name;
  }
  Rows got;
  for (Values row; rows->Next(row).value;) got.push_back(row);
  EXPECT_EQ(rows->Close(), nullptr);
  EXPECT_EQ(got, (Rows{{Int(1), Text("ann"), 1.5, data, at, true, body},
                       {Int(2), Null{}, Null{}, Null{}, Null{}, Null{}, Null{}}}));
}

TEST_P(OdbcDriverTest, HostileValuesTravelOnlyAsValues) {
  SKIP_WITHOUT_SERVER();
  auto conn = OpenWithTable("odbc_hostile", "id {int} PRIMARY KEY, name {text}, data {bytes}");
  ASSERT_NE(conn, nullptr);
  const std::vector<std::string> hostile = {
      "'; DROP TABLE odbc_hostile; --",
      "\" OR \"1\"=\"1",
      "a\\'b\\\\",
      "?",
      "@p1 :v1 $1",
      "{}};PWD=x",
      "/* */ -- \n",
      "\xc3\xbc\xe2\x82\xac\xf0\x9f\x98\x80",
      " edge blanks ",
      "",
  };
  for (std::size_t i = 0; i < hostile.size(); ++i) {
    const std::string& h = hostile[i];
    MustExec(*conn, "INSERT INTO odbc_hostile VALUES(?, ?, ?)", {std::int64_t(i), h, rt::Bytes(h.begin(), h.end())});
  }
  for (std::size_t i = 0; i < hostile.size(); ++i) {
    const std::string& h = hostile[i];
    const auto rows = MustQuery(*conn, "SELECT id, name, data FROM odbc_hostile WHERE name = ?", {h});
    EXPECT_EQ(rows, (Rows{{Int(std::int64_t(i)), h, rt::Bytes(h.begin(), h.end())}})) << h;
  }
  EXPECT_EQ(MustQuery(*conn, "SELECT COUNT(*) FROM odbc_hostile"), (Rows{{Int(std::int64_t(hostile.size()))}}));
}

TEST_P(OdbcDriverTest, CountsRowsAndKeepsOrDropsTransactions) {
  SKIP_WITHOUT_SERVER();
  auto conn = OpenWithTable("odbc_tx", "id {int} PRIMARY KEY, name {text}");
  ASSERT_NE(conn, nullptr);
  auto other = Open();
  ASSERT_NE(other, nullptr);
  struct Step {
    std::string sql;
    Values args;
    std::int64_t affected;
  };
  const std::vector<Step> steps = {
      {"INSERT INTO odbc_tx VALUES(?, ?)", {std::int64_t(1), std::string("a")}, 1},
      {"INSERT INTO odbc_tx VALUES(?, ?)", {std::int64_t(2), std::string("b")}, 1},
      {"INSERT INTO odbc_tx VALUES(?, ?)", {std::int64_t(3), std::string("c")}, 1},
      {"UPDATE odbc_tx SET name = ? WHERE id > ?", {std::string("z"), std::int64_t(1)}, 2},
      {"DELETE FROM odbc_tx WHERE id = ?", {std::int64_t(99)}, 0},
  };
  for (const Step& s : steps) {
    auto [r, err] = conn->Exec(s.sql, s.args);
    ASSERT_EQ(err, nullptr) << s.sql << ": " << testutil::ErrorText(err);
    EXPECT_EQ(r.rows_affected.value, s.affected) << s.sql;
    EXPECT_EQ(r.rows_affected.err, nullptr);
    EXPECT_NE(r.last_insert_id.err, nullptr);
  }
  const std::string count = "SELECT COUNT(*) FROM odbc_tx";
  ASSERT_EQ(conn->Begin(), nullptr);
  MustExec(*conn, "INSERT INTO odbc_tx VALUES(?, ?)", {std::int64_t(4), std::string("d")});
  EXPECT_EQ(MustQuery(*conn, count), Rows{{Int(4)}});
  ASSERT_EQ(conn->Rollback(), nullptr);
  EXPECT_EQ(MustQuery(*other, count), Rows{{Int(3)}});
  ASSERT_EQ(conn->Begin(), nullptr);
  MustExec(*conn, "INSERT INTO odbc_tx VALUES(?, ?)", {std::int64_t(5), std::string("e")});
  ASSERT_EQ(conn->Commit(), nullptr);
  EXPECT_EQ(MustQuery(*other, count), Rows{{Int(4)}});
  // Autocommit is back: a write outside a transaction is seen at once.
  MustExec(*conn, "DELETE FROM odbc_tx WHERE id = ?", {std::int64_t(5)});
  EXPECT_EQ(MustQuery(*other, count), Rows{{Int(3)}});
}

TEST_P(OdbcDriverTest, NumberedPlaceholdersBindInTheirOrder) {
  SKIP_WITHOUT_SERVER();
  struct Case {
    OdbcDialect marks;
    std::string insert, select;
  };
  const std::vector<Case> cases = {
      {OdbcDialect::kSqlServer, "INSERT INTO odbc_marks VALUES(@p2, @p1, '@p1?')",
       "SELECT id, name, note, '@p2' FROM odbc_marks WHERE id = @p1 AND name <> @p2"},
      {OdbcDialect::kOracle, "INSERT INTO odbc_marks VALUES(:v2, :v1, ':v1?')",
       "SELECT id, name, note, ':v2' FROM odbc_marks WHERE id = :v1 AND name <> :v2"},
  };
  for (const Case& c : cases) {
    auto conn = OpenWithTable("odbc_marks", "id {int}, name {text}, note {text}", c.marks);
    ASSERT_NE(conn, nullptr);
    MustExec(*conn, c.insert, {std::string("x"), std::int64_t(7)});
    const std::string mark = c.marks == OdbcDialect::kSqlServer ? "@p" : ":v";
    EXPECT_EQ(MustQuery(*conn, c.select, {std::int64_t(7), std::string("y")}),
              (Rows{{Int(7), Text("x"), mark + "1?", mark + "2"}}));
    // Prepared once, run twice.
    auto [stmt, err] = conn->Prepare(c.insert);
    ASSERT_EQ(err, nullptr) << testutil::ErrorText(err);
    for (std::int64_t id : {8, 9}) {
      auto [r, xerr] = stmt->Exec({std::string("p"), id});
      EXPECT_EQ(xerr, nullptr) << testutil::ErrorText(xerr);
    }
    auto [few, ferr] = stmt->Exec({std::string("p")});
    EXPECT_EQ(testutil::ErrorText(ferr), "odbc: placeholder 2 has no argument (1 given)");
    EXPECT_EQ(stmt->Close(), nullptr);
    EXPECT_EQ(MustQuery(*conn, "SELECT id FROM odbc_marks WHERE name = 'p'").size(), 2u);
  }
}

TEST_P(OdbcDriverTest, PreparedRowsOutliveTheirStatement) {
  SKIP_WITHOUT_SERVER();
  auto conn = OpenWithTable("odbc_prep", "id {int}, name {text}");
  ASSERT_NE(conn, nullptr);
  for (std::int64_t id : {1, 2, 3}) MustExec(*conn, "INSERT INTO odbc_prep VALUES(?, 'n')", {id});
  auto [stmt, err] = conn->Prepare("SELECT id FROM odbc_prep WHERE id >= ? ORDER BY id");
  ASSERT_EQ(err, nullptr) << testutil::ErrorText(err);
  auto [first, ferr] = stmt->Query({std::int64_t(1)});
  ASSERT_EQ(ferr, nullptr) << testutil::ErrorText(ferr);
  // A second query while the first rows are open, then the statement closed.
  auto [second, serr] = stmt->Query({std::int64_t(3)});
  ASSERT_EQ(serr, nullptr) << testutil::ErrorText(serr);
  EXPECT_EQ(stmt->Close(), nullptr);
  auto drain = [](DriverRows& rows) {
    Rows out;
    for (Values row; rows.Next(row).value;) out.push_back(row);
    return out;
  };
  EXPECT_EQ(drain(*second), Rows{{Int(3)}});
  EXPECT_EQ(drain(*first), (Rows{{Int(1)}, {Int(2)}, {Int(3)}}));
  EXPECT_EQ(first->Close(), nullptr);
  EXPECT_EQ(second->Close(), nullptr);
  // A run with an argument missing is refused; it does not reuse the
  // earlier run's value.
  auto [insert, ierr] = conn->Prepare("INSERT INTO odbc_prep VALUES(?, ?)");
  ASSERT_EQ(ierr, nullptr) << testutil::ErrorText(ierr);
  EXPECT_EQ(insert->Exec({std::int64_t(4), std::string("four")}).err, nullptr);
  EXPECT_NE(insert->Exec({std::int64_t(5)}).err, nullptr);
  EXPECT_EQ(MustQuery(*conn, "SELECT COUNT(*) FROM odbc_prep WHERE id = 5"), Rows{{Int(0)}});
}

TEST_P(OdbcDriverTest, FailuresCarryTheSqlstate) {
  SKIP_WITHOUT_SERVER();
  auto conn = Open();
  ASSERT_NE(conn, nullptr);
  auto [rows, err] = conn->Query("SELECT * FROM odbc_no_such_table", {});
  const std::string state = GetParam() == OdbcBackend::kPostgres ? "42P01" : "HY000";
  EXPECT_EQ(testutil::ErrorText(err).rfind("odbc: query: " + state + ": ", 0), 0u) << testutil::ErrorText(err);
  EXPECT_NE(err.As<ServerError>(), nullptr);
  EXPECT_TRUE(conn->Usable());
  EXPECT_EQ(conn->Ping(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Drivers, OdbcDriverTest, ::testing::Values(OdbcBackend::kPostgres, OdbcBackend::kSqlite),
                         Name);

class OdbcPostgres : public OdbcDriverTest {};

TEST_P(OdbcPostgres, CancelStopsTheRunningStatement) {
  SKIP_WITHOUT_SERVER();
  auto conn = Open();
  ASSERT_NE(conn, nullptr);
  std::atomic<bool> done{false};
  // Cancel does nothing while no call runs, so it is asked for until the
  // statement has ended.
  std::thread canceller([&] {
    (void)testutil::WaitFor(
        [&] {
          conn->Cancel();
          return done.load();
        },
        std::chrono::minutes(2));
  });
  auto [r, err] = conn->Exec("SELECT pg_sleep(60)", {});
  done = true;
  canceller.join();
  EXPECT_NE(testutil::ErrorText(err).find("57014"), std::string::npos) << testutil::ErrorText(err);
  EXPECT_EQ(MustQuery(*conn, "SELECT 1"), Rows{{Int(1)}});
}

INSTANTIATE_TEST_SUITE_P(Drivers, OdbcPostgres, ::testing::Values(OdbcBackend::kPostgres), Name);

// A loopback port that nothing listens on.
int ClosedPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  close(fd);
  return ntohs(addr.sin_port);
}

class OdbcDialects : public OdbcFolder {};

TEST_F(OdbcDialects, ConnectFailuresNameTheCauseWithoutThePassword) {
  const std::string password = "S3cr;et=}x";
  struct Case {
    std::string wire, source, want;
  };
  const std::vector<Case> cases = {
      // FreeTDS loads, and the closed port refuses the connection.
      {"sqlserver",
       "user id=sa;password=" + SqlServerSourceValue(password) + ";server=127.0.0.1;port=" +
           std::to_string(ClosedPort()) + ";database=d;encrypt=disable;connection timeout=10",
       "sqlserver: connect: 08S01: [FreeTDS][SQL Server]Unable to connect"},
      // No Oracle driver is installed.
      {"oracle", "oracle://scott:" + std::string("S3cr%3Bet%3D%7Dx") + "@127.0.0.1:1521/orcl?CONNECTION%20TIMEOUT=10",
       "oracle: connect: 01000: [unixODBC][Driver Manager]Can't open lib"},
  };
  for (const Case& c : cases) {
    auto [connector, err] = LookupDriver(c.wire)->OpenConnector(c.source);
    ASSERT_EQ(err, nullptr) << testutil::ErrorText(err);
    auto [conn, cerr] = connector->Connect();
    const std::string text = testutil::ErrorText(cerr);
    EXPECT_EQ(text.rfind(c.want, 0), 0u) << text;
    EXPECT_EQ(text.find(password), std::string::npos) << text;
    EXPECT_EQ(text.find("S3cr"), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace ysql
