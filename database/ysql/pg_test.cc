/*
 * Runs the PostgreSQL adapter through the pool against a real server. The fixture gives each test
 * its own schema and leaves pool_ null when no server is configured, so each test returns at once
 * in that case. Together they cover decoding, arguments, session settings, errors, cancelling,
 * prepared statements and the pool's limit on connections. Expected values are mostly compared as
 * text made by Show, which also tells which kind of value came back.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "database/ysql/pg_fixture_test.h"
#include "database/ysql/pg_source.h"
#include "database/ysql/pg_value.h"
#include "internal/rt/format.h"

namespace ysql {
namespace {

// A value as "kind:text", so that a table shows which alternative came.
std::string Show(const Value& v) {
  if (IsNull(v)) return "null";
  if (const auto* b = std::get_if<bool>(&v)) return std::string("bool:") + (*b ? "true" : "false");
  if (const auto* i = std::get_if<std::int64_t>(&v)) return "int:" + std::to_string(*i);
  if (const auto* f = std::get_if<double>(&v)) return "float:" + rt::Sprintf("%v", *f);
  if (const auto* s = std::get_if<std::string>(&v)) return "text:" + *s;
  // The offset is part of the text, so a time that names the right instant in the wrong zone fails
  // the comparison.
  if (const auto* t = std::get_if<ytime::StdTime>(&v)) return "time:" + t->Format("2006-01-02 15:04:05.999999999 -07:00");
  if (const auto* b = std::get_if<rt::Bytes>(&v)) {
    std::string out = "bytes:";
    for (std::uint8_t c : *b) out += rt::Sprintf("%02x", rt::Int(c));
    return out;
  }
  return "other";
}

TEST_F(PgServer, DecodesResultsByType) {
  if (pool_ == nullptr) return;
  struct Case {
    std::string expr;
    std::string type;
    std::string value;
    std::string scan;
  };
  // Some rows are easy to misread. 03:04:05 at +05:30 is 21:34:05 UTC on the day before. 44 BC is
  // year -43, because year 0 stands for 1 BC. An infinite timestamp has no time value and comes as
  // text, though its column still reports time.Time. numeric stays text, which keeps the trailing
  // zero of 1.50.
  const std::vector<Case> cases = {
      {"true", "BOOL", "bool:true", "bool"},
      {"false", "BOOL", "bool:false", "bool"},
      {"7::int2", "INT2", "int:7", "int64"},
      {"(-2147483648)::int4", "INT4", "int:-2147483648", "int64"},
      {"9223372036854775807::int8", "INT8", "int:9223372036854775807", "int64"},
      {"1.5::float8", "FLOAT8", "float:1.5", "float64"},
      {"'NaN'::float4", "FLOAT4", "float:NaN", "float64"},
      {"'\\x00ff5c27'::bytea", "BYTEA", "bytes:00ff5c27", "[]uint8"},
      {"''::bytea", "BYTEA", "bytes:", "[]uint8"},
      {"'2024-02-29'::date", "DATE", "time:2024-02-29 00:00:00 +00:00", "time.Time"},
      {"'2024-01-02 03:04:05.123456'::timestamp", "TIMESTAMP", "time:2024-01-02 03:04:05.123456 +00:00", "time.Time"},
      {"'2024-01-02 03:04:05+05:30'::timestamptz", "TIMESTAMPTZ", "time:2024-01-01 21:34:05 +00:00", "time.Time"},
      {"'0044-03-15 BC'::date", "DATE", "time:-0043-03-15 00:00:00 +00:00", "time.Time"},
      {"'infinity'::timestamp", "TIMESTAMP", "text:infinity", "time.Time"},
      {"1.50::numeric", "NUMERIC", "text:1.50", "string"},
      {"ARRAY[1,2,3]::int8[]", "_INT8", "text:{1,2,3}", "string"},
      {"'1 day 02:00:00'::interval", "INTERVAL", "text:1 day 02:00:00", "string"},
      {"'{\"a\": 1}'::jsonb", "JSONB", "text:{\"a\": 1}", "string"},
      {"'x'::varchar(4)", "VARCHAR", "text:x", "string"},
      {"'pg_class'::regclass", "REGCLASS", "text:pg_class", "string"},
      {"NULL::int4", "INT4", "null", "int64"},
  };
  for (const Case& c : cases) {
    auto [rows, err] = pool_->QueryContext(rt::Background(), "SELECT " + c.expr);
    ASSERT_EQ(err, nullptr) << c.expr << ": " << testutil::ErrorText(err);
    auto [types, terr] = rows->ColumnTypes();
    ASSERT_EQ(terr, nullptr);
    EXPECT_EQ(types[0].DatabaseTypeName(), c.type) << c.expr;
    EXPECT_EQ(types[0].ScanType()->name, c.scan) << c.expr;
    // The row must be fetched before Current is read; a failure here prints the error that ended
    // the rows.
    ASSERT_TRUE(rows->Next()) << c.expr << ": " << testutil::ErrorText(rows->Err());
    EXPECT_EQ(Show(rows->Current()[0]), c.value) << c.expr;
    (void)rows->Close();
  }
  // A time with a zone keeps the session's offset.
  auto pool = OpenPool("timezone=Asia/Kolkata");
  // Midnight UTC is 05:30 in Kolkata: the same instant, shown with the session's offset.
  EXPECT_EQ(Show(One(*pool, "SELECT '2024-01-02 00:00:00+00'::timestamptz")), "time:2024-01-02 05:30:00 +05:30");
}

TEST_F(PgServer, ArgumentsRoundTripByteExact) {
  if (pool_ == nullptr) return;
  MustExec(*pool_, "CREATE TABLE vals (id int PRIMARY KEY, t text, b bytea, f float8, ok bool, at timestamptz)");
  // Quotes, a placeholder, a comment mark and a second statement would each do damage if the text
  // were pasted into the SQL. "\\x00" here is four ordinary characters, not a NUL byte, and the
  // last four bytes are one UTF-8 character.
  const std::string hostile = "it's \\ \"q\" ? $1 -- ; DROP TABLE vals; \\x00 \xf0\x9f\x98\x80";
  // Zero bytes at the start and the end show that the length is carried along and not found by
  // searching for a terminator.
  std::vector<std::uint8_t> binary = {0, 1, 0xff, '\\', '\'', 0};
  const rt::Bytes bytes(binary.data(), binary.data() + binary.size());
  // 123456000 ns is a whole number of microseconds, the finest step timestamptz stores, so the
  // time can come back exactly.
  const ytime::StdTime at = ytime::StdTime::Date(2024, 5, 6, 7, 8, 9, 123456000, ytime::FixedZone("", -3 * 3600));
  MustExec(*pool_, "INSERT INTO vals VALUES ($1, $2, $3, $4, $5, $6)",
           {rt::Int(1), hostile, bytes, 0.1, false, at});
  // "t = $1" lets the server compare the stored text with the argument, which would expose a
  // change that writing and reading happened to undo between them.
  const Values row = Row(*pool_, "SELECT t, b, f, ok, at, t = $1 FROM vals WHERE id = $2", {hostile, rt::Int(1)});
  ASSERT_EQ(row.size(), 6u);
  EXPECT_EQ(Show(row[0]), "text:" + hostile);
  EXPECT_EQ(Show(row[1]), "bytes:0001ff5c2700");
  EXPECT_EQ(Show(row[2]), "float:0.1");
  EXPECT_EQ(Show(row[3]), "bool:false");
  ASSERT_TRUE(std::holds_alternative<ytime::StdTime>(row[4]));
  // Compares instants: timestamptz does not keep the -03:00 offset it was given.
  EXPECT_TRUE(std::get<ytime::StdTime>(row[4]).Equal(at));
  EXPECT_EQ(Show(row[5]), "bool:true");
  // The table still exists with its one row, so the DROP TABLE inside the text was stored and not
  // run.
  EXPECT_EQ(Show(One(*pool_, "SELECT count(*) FROM vals")), "int:1");

  // Text cannot hold NUL: refused before it reaches the server, not cut.
  auto [r2, err2] = pool_->ExecContext(rt::Background(), "INSERT INTO vals (id, t) VALUES ($1, $2)",
                                       {rt::Int(3), std::string("a\0b", 3)});
  // The error counts arguments from 1, so the text with the NUL is argument 2. The unchanged row
  // count below confirms that nothing was inserted.
  ASSERT_NE(err2, nullptr);
  EXPECT_NE(err2->Error().find("argument 2"), std::string::npos) << err2->Error();
  EXPECT_EQ(Show(One(*pool_, "SELECT count(*) FROM vals")), "int:1");
}

TEST_F(PgServer, ExecCountsRowsAndHasNoInsertId) {
  if (pool_ == nullptr) return;
  // Two statements in one string work only because no arguments are passed, which makes Exec use
  // PQexec.
  MustExec(*pool_, "CREATE TABLE n (id serial PRIMARY KEY, v int); INSERT INTO n (v) VALUES (1), (2), (3)");
  // Of the values 1, 2 and 3, two are at least 2, hence the count of 2.
  auto [r, err] = pool_->ExecContext(rt::Background(), "UPDATE n SET v = v + 1 WHERE v >= $1", {rt::Int(2)});
  ASSERT_EQ(err, nullptr) << testutil::ErrorText(err);
  auto [affected, aerr] = r.RowsAffected();
  EXPECT_EQ(aerr, nullptr);
  EXPECT_EQ(affected, 2);
  auto [id, ierr] = r.LastInsertId();
  // PostgreSQL reports no insert id, so asking for one must give an error and not a silent 0.
  EXPECT_NE(ierr, nullptr);
}

TEST_F(PgServer, UnknownKeysBecomeSessionSettings) {
  if (pool_ == nullptr) return;
  // The blank in the name is deliberate: it has to survive the escaping inside "options". IF NOT
  // EXISTS tolerates a schema left over from an interrupted run.
  MustExec(*pool_, "CREATE SCHEMA IF NOT EXISTS \"" + schema_ + " b\"");
  struct Case {
    std::string more;
    std::string sql;
    std::string value;
  };
  // application_name is a key libpq knows and is passed directly; search_path, timezone and
  // statement_timeout travel as "-c" switches. The server shows the timeout of 1234 with its unit,
  // and the repeated timezone takes its last value.
  const std::vector<Case> cases = {
      {"search_path=app timezone=UTC", "SHOW search_path", "text:app"},
      {"search_path=app timezone=UTC", "SHOW timezone", "text:UTC"},
      {"search_path='\"" + schema_ + " b\", public'", "SHOW search_path", "text:\"" + schema_ + " b\", public"},
      {"application_name='a b' statement_timeout=1234", "SHOW statement_timeout", "text:1234ms"},
      {"application_name='a b'", "SELECT current_setting('application_name')", "text:a b"},
      {"timezone=UTC timezone=Asia/Tokyo", "SHOW timezone", "text:Asia/Tokyo"},
  };
  for (const Case& c : cases) {
    auto [pool, err] = Pool::Open("postgres", source_ + " " + c.more);
    ASSERT_EQ(err, nullptr) << c.more;
    EXPECT_EQ(Show(One(*pool, c.sql)), c.value) << c.more;
    EXPECT_EQ(pool->Close(), nullptr);
  }
  // TearDown drops only the test's main schema, so this one has to go here.
  MustExec(*pool_, "DROP SCHEMA \"" + schema_ + " b\"");
  // A key that is no setting name cannot slip into the options.
  auto [bad, berr] = Pool::Open("postgres", source_ + " 'x=1 -c'=y");
  // Quotes have no meaning in a key, so the parser reads the key as 'x with its apostrophe, and
  // that character makes it an invalid setting name. The refusal comes from Open, before any
  // connection is made.
  EXPECT_NE(berr, nullptr);
}

TEST_F(PgServer, RefusedLoginNamesTheCauseWithoutThePassword) {
  if (pool_ == nullptr) return;
  auto [s, perr] = ParsePgSource(source_);
  ASSERT_EQ(perr, nullptr);
  for (auto& [key, value] : s.pairs) {
    if (key == "password") value = "wrong secret";
  }
  // String() puts the new password between apostrophes because of its blank; joined by hand,
  // "secret" would be read as the next key.
  auto [pool, err] = Pool::Open("postgres", s.String());
  // Opening succeeds even with the wrong password, since the login happens only when the ping
  // needs a connection.
  ASSERT_EQ(err, nullptr);
  rt::error ping = pool->PingContext(rt::Background());
  ASSERT_NE(ping, nullptr);
  EXPECT_NE(ping->Error().find("password authentication failed"), std::string::npos) << ping->Error();
  EXPECT_EQ(ping->Error().find("wrong secret"), std::string::npos) << ping->Error();
}

TEST_F(PgServer, ServerErrorsCarryTheirState) {
  if (pool_ == nullptr) return;
  MustExec(*pool_, "CREATE TABLE u (id int PRIMARY KEY)");
  MustExec(*pool_, "INSERT INTO u VALUES (1)");
  auto [r, err] = pool_->ExecContext(rt::Background(), "INSERT INTO u VALUES ($1)", {rt::Int(1)});
  ASSERT_NE(err, nullptr);
  auto* server = err.As<ServerError>();
  ASSERT_NE(server, nullptr) << err->Error();
  // 23505 is the SQLSTATE of a unique violation; being all digits, it is also the numeric code.
  EXPECT_EQ(server->Code(), 23505);
  EXPECT_NE(err->Error().find("(SQLSTATE 23505)"), std::string::npos) << err->Error();
  // The connection stays usable after the error.
  EXPECT_EQ(Show(One(*pool_, "SELECT count(*) FROM u")), "int:1");
}

TEST_F(PgServer, DeadlineCancelsTheRunningStatement) {
  if (pool_ == nullptr) return;
  // With a single connection, the statements after the cancel have to wait for it to be released,
  // so a connection that stayed stuck would show up.
  pool_->SetMaxOpenConns(1);
  const auto started = std::chrono::steady_clock::now();
  auto [ctx, cancel] = rt::WithTimeout(rt::Background(), std::chrono::milliseconds(200));
  auto [r, err] = pool_->ExecContext(ctx, "SELECT pg_sleep(60)");
  cancel();
  // The caller sees its own deadline, not the server's message about a cancelled statement.
  EXPECT_EQ(err, rt::ErrDeadlineExceeded()) << testutil::ErrorText(err);
  // Stopped by the server, far sooner than the statement's own end.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
  // The one connection serves the next statement, and nothing of the
  // cancelled one runs on.
  EXPECT_EQ(Show(One(*pool_, "SELECT 1")), "int:1");
  // The query looks for the exact text of the cancelled statement, so it does not count itself,
  // although it contains that text.
  EXPECT_EQ(Show(One(*pool_, "SELECT count(*) FROM pg_stat_activity WHERE query = 'SELECT pg_sleep(60)' AND state = 'active'")),
            "int:0");
}

TEST_F(PgServer, PreparedStatementsRunMoreThanOnce) {
  if (pool_ == nullptr) return;
  MustExec(*pool_, "CREATE TABLE p (id int, name text)");
  auto [stmt, err] = pool_->PrepareContext(rt::Background(), "INSERT INTO p VALUES ($1, $2)");
  ASSERT_EQ(err, nullptr) << testutil::ErrorText(err);
  // Each round binds new arguments to the same statement, which was prepared before the loop.
  for (int i = 1; i <= 3; ++i) {
    auto [r, eerr] = stmt->ExecContext(rt::Background(), {rt::Int(i), "n" + std::to_string(i)});
    ASSERT_EQ(eerr, nullptr) << testutil::ErrorText(eerr);
  }
  EXPECT_EQ(stmt->Close(), nullptr);
  // ORDER BY inside string_agg fixes the order, which the server otherwise leaves open.
  EXPECT_EQ(Show(One(*pool_, "SELECT string_agg(name, ',' ORDER BY id) FROM p")), "text:n1,n2,n3");
}

// 32 tasks share a pool of at most 8 connections; the server never sees more.
TEST_F(PgServer, PoolNeverOpensMoreThanItsLimit) {
  if (pool_ == nullptr) return;
  MustExec(*pool_, "CREATE TABLE pt (id int PRIMARY KEY, v text); INSERT INTO pt SELECT g, 'v' || g FROM generate_series(1, 100) g");
  // Marks the connections of the pool under test, so the watcher can count them apart from its
  // own, which belong to pool_. The whole tag has 43 characters, below the 63 at which PostgreSQL
  // cuts an application name.
  const std::string tag = "yx_pool_" + schema_;
  auto pool = OpenPool("application_name=" + tag);
  pool->SetMaxOpenConns(8);
  pool->SetMaxIdleConns(4);
  std::atomic<int> failures{0};
  std::atomic<bool> done{false};
  std::atomic<std::int64_t> most{0};
  std::thread watcher([&] {
    while (!done.load()) {
      Value n = One(*pool_, "SELECT count(*) FROM pg_stat_activity WHERE application_name = $1", {tag});
      // Only the watcher writes most, so comparing and then storing cannot lose a higher value.
      if (const auto* c = std::get_if<std::int64_t>(&n); c != nullptr && *c > most.load()) most = *c;
    }
  });
  std::vector<std::thread> tasks;
  for (int t = 0; t < 32; ++t) {
    tasks.emplace_back([&, t] {
      for (int i = 0; i < 1000; ++i) {
        Values row;
        // Always from 1 to 100, the ids in the table: task 3 at step 250 gives 3250 % 100 + 1 = 51
        // and expects "v51".
        const rt::Int id = (t * 1000 + i) % 100 + 1;
        // The order of the checks matters: the row is looked at only after Scan succeeded and gave
        // exactly one value.
        if (pool->QueryRowContext(rt::Background(), "SELECT v FROM pt WHERE id = $1", {id})->Scan(row) != nullptr ||
            row.size() != 1 || std::get<std::string>(row[0]) != "v" + std::to_string(id)) {
          // Failures are counted and checked after the join, because an ASSERT inside a task would
          // only leave that task's function.
          ++failures;
        }
      }
    });
  }
  for (std::thread& t : tasks) t.join();
  // Set only after the tasks have ended, so the watcher samples during the whole load; it must be
  // joined before most is judged.
  done = true;
  watcher.join();
  EXPECT_EQ(failures.load(), 0);
  // Shows that the watcher really saw tagged connections; without it, the upper limit would also
  // hold if the tag matched nothing.
  EXPECT_GT(most.load(), 0);
  EXPECT_LE(most.load(), 8);
  EXPECT_LE(pool->Stats().OpenConnections, 8);
  EXPECT_EQ(pool->Close(), nullptr);
}

}  // namespace
}  // namespace ysql
