/*
 * Runs the adapter against a live MySQL server, through the pools, helpers and database name that
 * the fixture supplies. Statements without arguments take the text protocol and those with
 * arguments a prepared statement, so several tests loop over an empty and a one-element list to
 * hold both paths to the same result. The other tests cover character sets, error codes, login,
 * the unix socket and the stopping of statements at a deadline. Many tests create a table named t,
 * so each has to start without one.
 */
#include <gtest/gtest.h>

#include "database/ysql/errors.h"
#include "database/ysql/mysql_fixture_test.h"
#include "internal/rt/context.h"
#include "internal/rt/typeof.h"

namespace ysql {
namespace {

using Mysql = MysqlServer;

// The inserted row uses the limits of the integer types and of TIME, so a wrong width or sign in
// either protocol shows up as a wrong value.
TEST_F(Mysql, ColumnTypesAndValuesAreTheSameThroughBothProtocols) {
  Must(pool_, "CREATE TABLE t(ti TINYINT, tu TINYINT UNSIGNED NOT NULL, si SMALLINT, i INT, iu INT UNSIGNED, "
              "bi BIGINT, bu BIGINT UNSIGNED, f FLOAT, d DOUBLE, dec1 DECIMAL(10,3), dt DATETIME, dt6 DATETIME(6), "
              "da DATE, tm TIME, vc VARCHAR(20), bl BLOB, vb VARBINARY(8), n INT)");
  Must(pool_, "INSERT INTO t VALUES(-128, 255, -32768, -2147483648, 4294967295, -9223372036854775808, "
              "18446744073709551615, 0.1, 0.1, 12.345, '2024-02-29 23:59:58', '2024-02-29 23:59:58.123456', "
              "'2024-02-29', '-838:59:59', 'héllo', x'00ff', x'0102', NULL)");
  struct Column {
    std::string database_type;
    const rt::Type* scan_type;
    Value value;
  };
  // In the order of the table's columns, since the loop below compares by index. FLOAT expects
  // 0.1f widened to double, which differs from the 0.1 of the DOUBLE column: the stored float32
  // must not be read as a closer decimal.
  const std::vector<Column> want = {
      {"TINYINT", rt::TypeOf<signed char>(), std::int64_t(-128)},
      {"TINYINT UNSIGNED", rt::TypeOf<unsigned char>(), std::uint64_t(255)},
      {"SMALLINT", rt::TypeOf<short>(), std::int64_t(-32768)},
      {"INT", rt::TypeOf<rt::Int32>(), std::int64_t(-2147483648LL)},
      {"INT UNSIGNED", rt::TypeOf<rt::Uint32>(), std::uint64_t(4294967295ULL)},
      {"BIGINT", rt::TypeOf<std::int64_t>(), std::int64_t(INT64_MIN)},
      {"BIGINT UNSIGNED", rt::TypeOf<std::uint64_t>(), std::uint64_t(UINT64_MAX)},
      {"FLOAT", rt::TypeOf<float>(), static_cast<double>(0.1f)},
      {"DOUBLE", rt::TypeOf<double>(), 0.1},
      {"DECIMAL", rt::TypeOf<std::string>(), std::string("12.345")},
      {"DATETIME", rt::TypeOf<std::string>(), std::string("2024-02-29 23:59:58")},
      {"DATETIME", rt::TypeOf<std::string>(), std::string("2024-02-29 23:59:58.123456")},
      {"DATE", rt::TypeOf<std::string>(), std::string("2024-02-29")},
      {"TIME", rt::TypeOf<std::string>(), std::string("-838:59:59")},
      {"VARCHAR", rt::TypeOf<std::string>(), std::string("héllo")},
      {"BLOB", rt::TypeOf<rt::Bytes>(), rt::Bytes{0x00, 0xff}},
      {"VARBINARY", rt::TypeOf<rt::Bytes>(), rt::Bytes{0x01, 0x02}},
      {"INT", rt::TypeOf<rt::Int32>(), Null{}},
  };
  // Without arguments the text protocol runs; with one, a prepared statement.
  for (const rt::AnyList& args : {rt::AnyList{}, rt::AnyList{rt::Int(1)}}) {
    // The argument 1 makes "WHERE ?" true, so it keeps the row and serves only to switch to the
    // prepared statement.
    auto [rows, err] = pool_->QueryContext(rt::Background(), args.Empty() ? "SELECT * FROM t" : "SELECT * FROM t WHERE ?",
                                           args);
    ASSERT_EQ(err, nullptr) << testutil::ErrorText(err);
    auto [types, terr] = rows->ColumnTypes();
    ASSERT_EQ(terr, nullptr);
    ASSERT_TRUE(rows->Next()) << testutil::ErrorText(rows->Err());
    const Values row = rows->Current();
    ASSERT_EQ(row.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(types[i].DatabaseTypeName(), want[i].database_type) << types[i].Name();
      EXPECT_EQ(types[i].ScanType(), want[i].scan_type) << types[i].Name();
      // Value is a variant, so equality also needs the same alternative: a signed 1 does not equal
      // an unsigned 1.
      EXPECT_TRUE(row[i] == want[i].value) << types[i].Name() << " with " << args.Len() << " arguments";
    }
    // The pair is the nullability and whether it is known. tu is declared NOT NULL, ti is not; in
    // both cases the server tells.
    EXPECT_EQ(types[1].Nullable(), std::make_pair(false, true));
    EXPECT_EQ(types[0].Nullable(), std::make_pair(true, true));
    (void)rows->Close();
  }
}

// With parseTime on, dates arrive as time points in the configured zone, and time arguments are
// converted to that zone on their way out.
TEST_F(Mysql, ParseTimeReadsDatesAsTimePointsInLoc) {
  Must(pool_, "CREATE TABLE t(dt DATETIME(3), da DATE, z DATETIME)");
  Must(pool_, "INSERT INTO t VALUES('2024-01-02 03:04:05.678', '2024-01-02', '0000-00-00 00:00:00')");
  auto parsed = OpenWith("parseTime=true&loc=Asia%2FShanghai");
  auto [loc, lerr] = ytime::LoadLocation("Asia/Shanghai");
  ASSERT_EQ(lerr, nullptr);
  for (const rt::AnyList& args : {rt::AnyList{}, rt::AnyList{rt::Int(1)}}) {
    const auto rows = All(parsed, args.Empty() ? "SELECT * FROM t" : "SELECT * FROM t WHERE ?", args);
    ASSERT_EQ(rows.size(), 1u);
    // get_if gives null when the cell holds another alternative, so the assertion fails if the
    // date came back as text.
    const auto* dt = std::get_if<ytime::StdTime>(&rows[0][0]);
    ASSERT_NE(dt, nullptr);
    // The three digits of DATETIME(3), .678, are 678000000 nanoseconds.
    EXPECT_TRUE(dt->Equal(ytime::StdTime::Date(2024, 1, 2, 3, 4, 5, 678000000, loc)));
    EXPECT_EQ(dt->Location(), loc);
    const auto* da = std::get_if<ytime::StdTime>(&rows[0][1]);
    ASSERT_NE(da, nullptr);
    EXPECT_TRUE(da->Equal(ytime::StdTime::Date(2024, 1, 2, 0, 0, 0, 0, loc)));
    // MySQL's zero date names no real day; it maps to the zero StdTime, not to some date in loc.
    const auto* zero = std::get_if<ytime::StdTime>(&rows[0][2]);
    ASSERT_NE(zero, nullptr);
    EXPECT_TRUE(zero->IsZero());
  }
  // A time argument is written as its wall clock in loc: 12:00 UTC is 20:00 there.
  Must(parsed, "INSERT INTO t(dt) VALUES(?)", {ytime::StdTime::Date(2024, 5, 6, 12, 0, 0, 0, ytime::UTCLocation())});
  // The insert named only dt, so da is NULL in the new row alone. The cast makes the server send
  // the stored wall clock as text, which leaves the adapter's own date reading out of the check.
  const auto text = All(pool_, "SELECT CAST(dt AS CHAR) FROM t WHERE da IS NULL");
  ASSERT_EQ(text.size(), 1u);
  EXPECT_TRUE(text[0][0] == Value(std::string("2024-05-06 20:00:00.000")));
}

// Quotes, backslashes, placeholders and a NUL byte must come back unchanged, both as text and as a
// blob.
TEST_F(Mysql, HostileValuesArriveByteExact) {
  Must(pool_, "CREATE TABLE t(id INT PRIMARY KEY, s TEXT, b BLOB)");
  // The length 10 is needed for the string with the NUL: built from the literal alone, it would
  // end after "nul".
  const std::vector<std::string> values = {
      "it's", "\"quoted\"", "back\\slash\\", std::string("nul\0inside", 10), "?", "$1", "'); DROP TABLE t; --",
      "😀 emoji", "`tick`",
  };
  for (std::size_t i = 0; i < values.size(); ++i) {
    Must(pool_, "INSERT INTO t VALUES(?, ?, ?)", {rt::Int(i), values[i], rt::BytesOf(values[i])});
  }
  // Ordering by id lines row i up with values[i].
  const auto rows = All(pool_, "SELECT id, s, b FROM t ORDER BY id");
  ASSERT_EQ(rows.size(), values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    EXPECT_TRUE(rows[i][1] == Value(values[i])) << i;
    EXPECT_TRUE(rows[i][2] == Value(rt::BytesOf(values[i]))) << i;
  }
  // A statement without arguments goes through the text protocol as written.
  EXPECT_EQ(All(pool_, "SELECT s FROM t WHERE s = '?'").size(), 1u);
}

// An emoji takes four bytes in UTF-8, more than MySQL's three-byte utf8 can hold. One goes in as
// an argument and one inside the statement's text, so both protocols are covered.
TEST_F(Mysql, Utf8AsksForTheFourByteForm) {
  Must(pool_, "CREATE TABLE t(s VARCHAR(10)) CHARACTER SET utf8mb4");
  auto utf8 = OpenWith("charset=utf8");
  Must(utf8, "INSERT INTO t VALUES(?)", {std::string("a😀b")});
  Must(utf8, "INSERT INTO t VALUES('c😀d')");
  // ORDER BY puts the "a" row before the "c" row, whichever way they were stored.
  const auto rows = All(utf8, "SELECT s, @@character_set_client FROM t ORDER BY s");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_TRUE(rows[0][0] == Value(std::string("a😀b")));
  EXPECT_TRUE(rows[1][0] == Value(std::string("c😀d")));
  EXPECT_TRUE(rows[0][1] == Value(std::string("utf8mb4")));
}

// An insert of several rows reports the key of its first row. The first pass makes keys 1 and 2,
// the second 3 and 4, hence the expected 1 and then 3.
TEST_F(Mysql, WritesReportTheirCountsAndTheNewKey) {
  Must(pool_, "CREATE TABLE t(id INT AUTO_INCREMENT PRIMARY KEY, n INT)");
  for (const rt::AnyList& args : {rt::AnyList{}, rt::AnyList{rt::Int(5)}}) {
    // The statement has two placeholders, so the loop's one-element list only chooses the branch,
    // and two values are passed in its place.
    auto [r, err] = pool_->ExecContext(rt::Background(),
                                       args.Empty() ? "INSERT INTO t(n) VALUES(5),(5)" : "INSERT INTO t(n) VALUES(?),(?)",
                                       args.Empty() ? args : rt::AnyList{rt::Int(5), rt::Int(5)});
    ASSERT_EQ(err, nullptr) << testutil::ErrorText(err);
    EXPECT_EQ(r.RowsAffected().value, 2);
    EXPECT_EQ(r.LastInsertId().value, args.Empty() ? 1 : 3);  // the first row's key
  }
  // This reaches keys 3 and 4 and changes n from 5 to 6 in both, so the count is 2 whether matched
  // or changed rows are counted.
  auto [u, err] = pool_->ExecContext(rt::Background(), "UPDATE t SET n = ? WHERE id > ?", {rt::Int(6), rt::Int(2)});
  ASSERT_EQ(err, nullptr);
  EXPECT_EQ(u.RowsAffected().value, 2);
}

// A server error keeps its number, 1146 for a missing table, and can be taken out of the general
// error with As.
TEST_F(Mysql, ErrorsCarryTheServersCode) {
  auto [r, err] = pool_->ExecContext(rt::Background(), "INSERT INTO missing VALUES(?)", {rt::Int(1)});
  ASSERT_NE(err, nullptr);
  const auto* server = err.As<ServerError>();
  ASSERT_NE(server, nullptr);
  EXPECT_EQ(server->Code(), 1146);
  EXPECT_EQ(err->Error(), "Error 1146 (42S02): Table '" + database_ + ".missing' doesn't exist");
  // One placeholder and two arguments: the message has the adapter's "mysql:" prefix and no server
  // code.
  auto [q, qerr] = pool_->QueryContext(rt::Background(), "SELECT ?", {rt::Int(1), rt::Int(2)});
  ASSERT_NE(qerr, nullptr);
  EXPECT_EQ(qerr->Error(), "mysql: the statement takes 1 arguments, got 2");
}

// A procedure's results and its closing status all read, the connection
// serves the next statement.
TEST_F(Mysql, AProcedureCallLeavesTheConnectionReady) {
  Must(pool_, "CREATE PROCEDURE two() BEGIN SELECT 1; SELECT 2; END");
  // With one connection allowed, a later statement cannot get past unread results by using a
  // second connection opened beside the first.
  pool_->SetMaxOpenConns(1);
  for (int i = 0; i < 2; ++i) {
    const auto rows = All(pool_, "CALL two()");
    // The procedure selects twice, but only the row of its first result is handed out.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(rows[0][0] == Value(std::int64_t(1)));
  }
  // The argument makes this a prepared statement, so that path is also tried after the calls.
  EXPECT_EQ(All(pool_, "SELECT ?", {rt::Int(3)}).size(), 1u);
}

TEST_F(Mysql, ARefusedLoginNamesNoPassword) {
  auto [s, perr] = ParseMysqlSource(link_);
  ASSERT_EQ(perr, nullptr);
  // A distinctive password, so that the search in the message below cannot match by chance.
  s.password = "wrong-secret-pw";
  auto [pool, err] = Pool::Open("mysql", s.String());
  ASSERT_EQ(err, nullptr);  // opening is lazy
  // The ping is the first use that needs a connection, so the refused login surfaces here; 1045 is
  // the server's access-denied code.
  const rt::error ping = pool->PingContext(rt::Background());
  ASSERT_NE(ping, nullptr);
  EXPECT_EQ(ping.As<ServerError>()->Code(), 1045);
  EXPECT_EQ(ping->Error().find("wrong-secret-pw"), std::string::npos) << ping->Error();
  (void)pool->Close();
}

// The server names its own socket path, so this needs a server on the same machine as the test.
TEST_F(Mysql, TheUnixSocketFormReachesTheSameServer) {
  const auto socket = All(pool_, "SELECT @@socket");
  ASSERT_EQ(socket.size(), 1u);
  auto [s, perr] = ParseMysqlSource(link_);
  ASSERT_EQ(perr, nullptr);
  s.protocol = "unix";
  s.address = std::get<std::string>(socket[0][0]);
  // Names the database that pool_ works in, so a table made through the socket can be read over
  // the first link.
  s.database = database_;
  auto [pool, err] = Pool::Open("mysql", s.String());
  ASSERT_EQ(err, nullptr) << testutil::ErrorText(err);
  Must(pool, "CREATE TABLE t(n INT)");
  Must(pool, "INSERT INTO t VALUES(?)", {rt::Int(7)});
  // Reading through the other pool shows that both links reach the same server and database.
  const auto rows = All(pool_, "SELECT n FROM t");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_TRUE(rows[0][0] == Value(std::int64_t(7)));
  (void)pool->Close();
}

// The statement a deadline ended is stopped on the server, not left running.
TEST_F(Mysql, ADeadlineKillsTheStatementOnTheServer) {
  // The database name in the marker tells this test's statement from other sleeping ones in the
  // server's process list.
  const std::string marker = "yx_deadline_" + database_;
  for (const rt::AnyList& args : {rt::AnyList{}, rt::AnyList{marker}}) {
    // The deadline of 200 ms falls long before the 60-second sleep ends, so only the deadline can
    // end the query in time.
    auto [ctx, cancel] = rt::WithTimeout(rt::Background(), 200 * ytime::Millisecond);
    const std::string sql = args.Empty() ? "SELECT SLEEP(60), '" + marker + "'" : "SELECT SLEEP(60), ?";
    auto [rows, err] = pool_->QueryContext(ctx, sql, args);
    cancel();
    EXPECT_EQ(err, rt::ErrDeadlineExceeded()) << testutil::ErrorText(err);
    // The server may drop the statement slightly later than the client gets its error, so its
    // absence is waited for, not checked once.
    const bool gone = testutil::WaitFor([&] {
      // This query appears in the process list too and its own text holds "processlist"; the NOT
      // LIKE keeps it from finding itself.
      return All(admin_, "SELECT id FROM information_schema.processlist WHERE info LIKE ? AND info NOT LIKE '%processlist%'",
                 {"%SLEEP(60)%" + std::string(args.Empty() ? marker : "?") + "%"})
          .empty();
    });
    EXPECT_TRUE(gone) << "the statement still runs on the server";
    // The pool goes on with a fresh connection.
    EXPECT_EQ(All(pool_, "SELECT 1").size(), 1u);
  }
}

}  // namespace
}  // namespace ysql
