/*
 * Runs the pool, its transactions, statements and rows against real SQLite files, each test in its
 * own folder through the SqliteFile fixture. Much of the checking goes through pool->Stats(): open
 * rows and an open transaction hold a connection, so InUse back at 0 shows that it was returned,
 * while Opened tells whether a connection was reused or replaced. Results are compared as Value
 * variants, with integers as std::int64_t and text as std::string, so a wrong type fails as surely
 * as a wrong number.
 */
#include <sqlite3.h>

#include <atomic>
#include <thread>

#include "database/ysql/sqlite_driver.h"
#include "database/ysql/sqlite_fixture_test.h"

namespace ysql {
namespace {

using Sqlite = SqliteFile;

TEST_F(Sqlite, PragmasOfTheSourceRunOnEveryConnection) {
  auto pool = OpenPool("?_pragma=busy_timeout(5000)&_pragma=foreign_keys(1)");
  // Two rows held open at once hold two connections.
  auto [a, aerr] = pool->QueryContext(rt::Background(), "PRAGMA busy_timeout");
  auto [b, berr] = pool->QueryContext(rt::Background(), "PRAGMA foreign_keys");
  ASSERT_EQ(aerr, nullptr) << testutil::ErrorText(aerr);
  ASSERT_EQ(berr, nullptr) << testutil::ErrorText(berr);
  auto [c, cerr] = pool->QueryContext(rt::Background(), "PRAGMA busy_timeout");
  ASSERT_EQ(cerr, nullptr) << testutil::ErrorText(cerr);
  EXPECT_EQ(pool->Stats().OpenConnections, 3);
  for (Rows* rows : {a.get(), c.get()}) {
    ASSERT_TRUE(rows->Next());
    EXPECT_EQ(rows->Current(), Values{std::int64_t(5000)});
  }
  ASSERT_TRUE(b->Next());
  EXPECT_EQ(b->Current(), Values{std::int64_t(1)});
}

TEST_F(Sqlite, OneRowOfNoneIsErrNoRows) {
  auto pool = OpenPool();
  MustExec(*pool, "CREATE TABLE t(id INTEGER PRIMARY KEY)");
  Values row;
  // The query itself succeeds, and the absence of a row shows only at Scan. Scan must also give
  // the connection back on this path, which the next check covers.
  EXPECT_EQ(pool->QueryRowContext(rt::Background(), "SELECT id FROM t WHERE id=?", {99})->Scan(row), ErrNoRows());
  EXPECT_EQ(pool->Stats().InUse, 0);
}

TEST_F(Sqlite, ColumnTypesFollowTheDeclarationsElseTheValues) {
  auto pool = OpenPool();
  MustExec(*pool, "CREATE TABLE t(id INTEGER PRIMARY KEY, name VARCHAR(20), score REAL, data BLOB)");
  MustExec(*pool, "INSERT INTO t VALUES(1, 'a', 2.5, x'00')");
  auto [rows, err] = pool->QueryContext(rt::Background(), "SELECT id, name, score, data, id+1 AS e, 'x' || name, 0.5 FROM t");
  ASSERT_EQ(err, nullptr) << testutil::ErrorText(err);
  auto [types, terr] = rows->ColumnTypes();
  ASSERT_EQ(terr, nullptr);
  struct Want {
    const char* name;
    const char* database_type;
    rt::Kind kind;
    const char* scan_name;
  };
  // Declared columns give their declaration as written, with the length in VARCHAR(20). The last
  // three are expressions without one, so their database type is empty and the kind comes from the
  // value: 1+1 is an integer, 'x' || 'a' is text and 0.5 is a float.
  const Want want[] = {
      {"id", "INTEGER", rt::Kind::Int64, "int64"},   {"name", "VARCHAR(20)", rt::Kind::String, "string"},
      {"score", "REAL", rt::Kind::Float64, "float64"}, {"data", "BLOB", rt::Kind::Slice, "[]uint8"},
      {"e", "", rt::Kind::Int64, "int64"},           {"'x' || name", "", rt::Kind::String, "string"},
      {"0.5", "", rt::Kind::Float64, "float64"},
  };
  // A wrong count must stop the test here, or the loop could read past the end of want.
  ASSERT_EQ(types.size(), std::size(want));
  for (std::size_t i = 0; i < types.size(); ++i) {
    SCOPED_TRACE(want[i].name);
    EXPECT_EQ(types[i].Name(), want[i].name);
    EXPECT_EQ(types[i].DatabaseTypeName(), want[i].database_type);
    EXPECT_EQ(types[i].ScanType()->kind, want[i].kind);
    EXPECT_EQ(types[i].ScanType()->name, want[i].scan_name);
  }
  auto [names, nerr] = rows->Columns();
  ASSERT_EQ(nerr, nullptr);
  EXPECT_EQ(names.Len(), 7u);
  EXPECT_EQ(names[0], "id");
  EXPECT_EQ(rows->Close(), nullptr);
  // Closed rows report an error from Columns, while Next just returns false.
  EXPECT_EQ(rows->Columns().err, ErrRowsClosed());
  EXPECT_FALSE(rows->Next());
}

TEST_F(Sqlite, WritesGiveTheirCountsAndTransactionsEndOnce) {
  auto pool = OpenPool();
  MustExec(*pool, "CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT)");
  auto [res, err] = pool->ExecContext(rt::Background(), "INSERT INTO t(name) VALUES(?)", {"a"});
  ASSERT_EQ(err, nullptr) << testutil::ErrorText(err);
  // The table is new, so the first key SQLite gives out is 1.
  EXPECT_EQ(res.LastInsertId().value, 1);
  EXPECT_EQ(res.RowsAffected().value, 1);
  EXPECT_EQ(res.LastInsertId().err, nullptr);

  auto [tx, berr] = pool->BeginTx(rt::Background());
  ASSERT_EQ(berr, nullptr) << testutil::ErrorText(berr);
  auto [r2, xerr] = tx->ExecContext(rt::Background(), "UPDATE t SET name=? WHERE id=?", {"b", 1});
  ASSERT_EQ(xerr, nullptr);
  EXPECT_EQ(r2.RowsAffected().value, 1);
  EXPECT_EQ(tx->Commit(), nullptr);
  // The first Commit took the lease out of the transaction, so a second Commit, a Rollback and an
  // ExecContext all find none and return ErrTxDone.
  EXPECT_EQ(tx->Commit(), ErrTxDone());
  EXPECT_EQ(tx->Rollback(), ErrTxDone());
  EXPECT_EQ(tx->ExecContext(rt::Background(), "SELECT 1").err, ErrTxDone());
  EXPECT_EQ(One(*pool, "SELECT name FROM t WHERE id=1"), Value(std::string("b")));

  auto [tx2, b2err] = pool->BeginTx(rt::Background());
  ASSERT_EQ(b2err, nullptr);
  ASSERT_EQ(tx2->ExecContext(rt::Background(), "INSERT INTO t(name) VALUES('gone')").err, nullptr);
  EXPECT_EQ(tx2->Rollback(), nullptr);
  EXPECT_EQ(One(*pool, "SELECT count(*) FROM t WHERE name='gone'"), Value(std::int64_t(0)));
  EXPECT_EQ(pool->Stats().InUse, 0);
}

TEST_F(Sqlite, ATransactionDroppedUnfinishedRollsBackAndGivesItsConnectionBack) {
  auto pool = OpenPool();
  MustExec(*pool, "CREATE TABLE t(id INTEGER PRIMARY KEY)");
  {
    auto [tx, err] = pool->BeginTx(rt::Background());
    ASSERT_EQ(err, nullptr);
    ASSERT_EQ(tx->ExecContext(rt::Background(), "INSERT INTO t VALUES(1)").err, nullptr);
    // The transaction keeps its connection until tx goes out of scope at the brace below, where
    // its destructor has to roll back.
    EXPECT_EQ(pool->Stats().InUse, 1);
  }
  EXPECT_EQ(pool->Stats().InUse, 0);
  // A count of 0 tells a rollback from a commit, which would also have freed the connection.
  EXPECT_EQ(One(*pool, "SELECT count(*) FROM t"), Value(std::int64_t(0)));
}

TEST_F(Sqlite, StatementsOnPoolAndTransaction) {
  auto pool = OpenPool();
  MustExec(*pool, "CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT)");
  auto [ins, perr] = pool->PrepareContext(rt::Background(), "INSERT INTO t(name) VALUES(?)");
  ASSERT_EQ(perr, nullptr) << testutil::ErrorText(perr);
  // The keys come out as 1, 2 and 3 in this order, which makes "b" the row with id 2 read below.
  for (const char* name : {"a", "b", "c"}) ASSERT_EQ(ins->ExecContext(rt::Background(), {name}).err, nullptr);

  auto [tx, berr] = pool->BeginTx(rt::Background());
  ASSERT_EQ(berr, nullptr);
  auto [sel, serr] = tx->PrepareContext(rt::Background(), "SELECT name FROM t WHERE id=?");
  ASSERT_EQ(serr, nullptr);
  Values row;
  ASSERT_EQ(sel->QueryRowContext(rt::Background(), {2})->Scan(row), nullptr);
  EXPECT_EQ(row, Values{std::string("b")});
  ASSERT_EQ(tx->Commit(), nullptr);
  // The statement is bound to the transaction's connection and cannot move to another, so it stops
  // working at the Commit, before its own Close.
  EXPECT_EQ(sel->QueryRowContext(rt::Background(), {2})->Scan(row), ErrTxDone());
  EXPECT_EQ(sel->Close(), nullptr);

  EXPECT_EQ(ins->Close(), nullptr);
  EXPECT_EQ(ins->ExecContext(rt::Background(), {"d"}).err, ErrStmtClosed());
  auto [bad, berr2] = pool->PrepareContext(rt::Background(), "SELECT x FROM nowhere");
  // SQLite looks up table names while preparing, so the error comes from PrepareContext and not
  // from a later call.
  EXPECT_NE(berr2, nullptr);
  EXPECT_NE(testutil::ErrorText(berr2).find("no such table: nowhere"), std::string::npos) << testutil::ErrorText(berr2);
}

TEST_F(Sqlite, OpenRowsOutliveTheStatementCacheTurningOver) {
  auto pool = OpenPool();
  MustExec(*pool, "CREATE TABLE t(id INTEGER PRIMARY KEY)");
  MustExec(*pool, "INSERT INTO t VALUES(1), (2), (3)");
  auto [tx, berr] = pool->BeginTx(rt::Background());
  ASSERT_EQ(berr, nullptr);
  const std::string sql = "SELECT id FROM t ORDER BY id";
  auto [held, herr] = tx->QueryContext(rt::Background(), sql);
  ASSERT_EQ(herr, nullptr);
  ASSERT_TRUE(held->Next());
  // The same text while its cached form is busy, then more texts than the
  // cache keeps, all on the one connection.
  auto [again, aerr] = tx->QueryContext(rt::Background(), sql);
  ASSERT_EQ(aerr, nullptr);
  // Both held and again are still being read while these texts pass through the cache, and neither
  // may lose its statement or its place.
  for (std::size_t i = 0; i < kSqliteStmtCacheSize + 8; ++i) {
    Values row;
    ASSERT_EQ(tx->QueryRowContext(rt::Background(), "SELECT " + std::to_string(i))->Scan(row), nullptr);
    ASSERT_EQ(row, Values{static_cast<std::int64_t>(i)});
  }
  std::vector<Value> first, second;
  // The rows in held already stand on id 1 after the Next above, so that row is taken before
  // stepping on. The rows in again have not been stepped and start with Next.
  do first.push_back(held->Current()[0]);
  while (held->Next());
  while (again->Next()) second.push_back(again->Current()[0]);
  const std::vector<Value> want = {std::int64_t(1), std::int64_t(2), std::int64_t(3)};
  EXPECT_EQ(first, want);
  EXPECT_EQ(second, want);
  EXPECT_EQ(held->Err(), nullptr);
  EXPECT_EQ(tx->Commit(), nullptr);
  EXPECT_EQ(pool->Stats().InUse, 0);
}

TEST_F(Sqlite, OpeningReadsTheSourceOnlyAndTheFirstCallMeetsTheFile) {
  auto [none, nerr] = Pool::Open("nosuch", "x");
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(testutil::ErrorText(nerr), "sql: unknown driver \"nosuch\"");

  const std::string path = At("missing/a.db");
  auto [pool, err] = Pool::Open("sqlite", path);
  ASSERT_EQ(err, nullptr);
  // Open made no connection, so the missing folder goes unnoticed until the first statement.
  EXPECT_EQ(pool->Stats().Opened, 0);
  auto [r, xerr] = pool->ExecContext(rt::Background(), "CREATE TABLE t(id)");
  ASSERT_NE(xerr, nullptr);
  EXPECT_NE(xerr->Error().find(path), std::string::npos) << xerr->Error();
  const ServerError* server = xerr.As<ServerError>();
  ASSERT_NE(server, nullptr);
  // SQLite can give an extended code, with detail above the low byte that holds the primary code.
  // For instance 526 & 0xff is 14, which is SQLITE_CANTOPEN.
  EXPECT_EQ(server->Code() & 0xff, SQLITE_CANTOPEN);
  EXPECT_EQ(pool->Stats().OpenConnections, 0);
}

TEST_F(Sqlite, APathIsOpenedAsAPathAndAFileSourceAsAUri) {
  struct Case {
    std::string source;
    std::string file;  // what must exist afterwards
  };
  // In a plain path "%" and "#" are ordinary characters and stay in the file name. In the URI %2E
  // is decoded to a dot, and mode=rwc lets SQLite create the file.
  const Case cases[] = {
      {At("%41 #b.db"), At("%41 #b.db")},
      {At("plain.db") + "?_pragma=user_version(3)", At("plain.db")},
      {"file:" + At("u%2Edb") + "?mode=rwc", At("u.db")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    auto [pool, err] = Pool::Open("sqlite", c.source);
    ASSERT_EQ(err, nullptr) << testutil::ErrorText(err);
    // Creating a table forces a write, so the file must be on disk for the check that follows.
    MustExec(*pool, "CREATE TABLE t(id)");
    EXPECT_TRUE(std::filesystem::exists(c.file));
  }
  // This is the name the first source would give if its %41 were decoded.
  EXPECT_FALSE(std::filesystem::exists(At("A #b.db")));
}

TEST_F(Sqlite, ABrokenConnectionIsNotKept) {
  Write("a.db", std::string(4096, 'x'));  // no database
  auto pool = OpenPool();
  // SQLite reads the file's header when a statement first needs it, not when the file is opened.
  // The connection is therefore made and then fails on this statement.
  auto [r, err] = pool->ExecContext(rt::Background(), "CREATE TABLE t(id)");
  ASSERT_NE(err, nullptr);
  EXPECT_EQ(err.As<ServerError>()->Code(), SQLITE_NOTADB) << err->Error();
  const PoolStats s = pool->Stats();
  EXPECT_EQ(s.Idle, 0);
  EXPECT_EQ(s.OpenConnections, 0);
  // One connection was made and then dropped, with no second attempt on a fresh one.
  EXPECT_EQ(s.Opened, 1);
}

TEST_F(Sqlite, ARefusedPragmaFailsTheOpen) {
  for (const char* options : {"?_pragma=busy_timeout(1);drop table t", "?_pragma=x(1)%3B+drop", "?mode=ro", "?_pragma=%zz"}) {
    auto [pool, err] = Pool::Open("sqlite", At("a.db") + options);
    EXPECT_NE(err, nullptr) << options;
  }
  // The refusals come from reading the source, before SQLite could create a file.
  EXPECT_FALSE(std::filesystem::exists(At("a.db")));
}

TEST_F(Sqlite, ADeadlineInterruptsALongQueryAndTheConnectionServesOn) {
  auto pool = OpenPool();
  // With one connection allowed, the SELECT 7 below can run only if the interrupted query has
  // given it back.
  pool->SetMaxOpenConns(1);
  auto [ctx, cancel] = rt::WithTimeout(rt::Background(), std::chrono::milliseconds(100));
  // The recursion has no end and count(*) needs all of it, so no row can appear before the
  // deadline and the error comes from QueryContext itself.
  auto [rows, err] = pool->QueryContext(
      ctx, "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c) SELECT count(*) FROM c");
  cancel();
  EXPECT_EQ(err, rt::ErrDeadlineExceeded()) << testutil::ErrorText(err);
  EXPECT_EQ(One(*pool, "SELECT 7"), Value(std::int64_t(7)));
  // Still one connection opened: an interrupted query does not make its connection count as
  // broken.
  EXPECT_EQ(pool->Stats().Opened, 1);
}

TEST_F(Sqlite, RowsWhoseContextEndsWhileReadReportItsError) {
  auto pool = OpenPool();
  auto [ctx, cancel] = rt::WithCancel(rt::Background());
  // Without the count this endless query gives its rows one by one, so the call succeeds and the
  // cancel falls between two reads.
  auto [rows, err] = pool->QueryContext(ctx, "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c) SELECT x FROM c");
  ASSERT_EQ(err, nullptr);
  ASSERT_TRUE(rows->Next());
  cancel();
  // The loop can end only through the cancelled context, as the query never runs out of rows.
  while (rows->Next()) {
  }
  EXPECT_EQ(rows->Err(), rt::ErrCanceled());
  EXPECT_EQ(pool->Stats().InUse, 0);
  EXPECT_EQ(One(*pool, "SELECT 1"), Value(std::int64_t(1)));
}

TEST_F(Sqlite, ARowsReleaseRunsOnceWhenTheyCloseAndAtOnceWhenClosedAlready) {
  auto pool = OpenPool();
  int released = 0;
  auto [rows, err] = pool->QueryContext(rt::Background(), "SELECT 1 UNION ALL SELECT 2");
  ASSERT_EQ(err, nullptr);
  rows->ReleaseOnClose([&] { ++released; });
  ASSERT_TRUE(rows->Next());
  EXPECT_EQ(released, 0);
  // Reading past the second row closes the rows, and that takes released from 0 to 1. The Close
  // that follows must not run the callback again.
  while (rows->Next()) {
  }
  EXPECT_EQ(released, 1);
  (void)rows->Close();
  rows->ReleaseOnClose([&] { ++released; });
  EXPECT_EQ(released, 2);

  // A single row releases when it is scanned, and at once when the query failed.
  auto row = pool->QueryRowContext(rt::Background(), "SELECT 3");
  row->ReleaseOnClose([&] { ++released; });
  EXPECT_EQ(released, 2);
  Values got;
  ASSERT_EQ(row->Scan(got), nullptr);
  EXPECT_EQ(released, 3);
  auto failed = pool->QueryRowContext(rt::Background(), "SELECT * FROM nosuch");
  failed->ReleaseOnClose([&] { ++released; });
  EXPECT_EQ(released, 4);
}

TEST_F(Sqlite, HostileValuesRoundTripByteForByte) {
  auto pool = OpenPool();
  MustExec(*pool, "CREATE TABLE t(v TEXT, b BLOB)");
  // Quotes and backslashes would break a value pasted into SQL text, and a NUL would cut one
  // handled as a C string. That entry passes its length of 10 because the constructor would
  // otherwise stop at the NUL. The last value is 1048576 bytes long.
  const std::string values[] = {
      "it's",
      "\"quoted\"",
      "back\\slash\\",
      std::string("nul\0inside", 10),
      "\xff\xfe\xc3(invalid utf-8",
      "'); DROP TABLE t; --",
      std::string(1 << 20, 'x'),
  };
  const Value count_before = One(*pool, "SELECT count(*) FROM sqlite_master");
  for (const std::string& v : values) {
    SCOPED_TRACE(v.substr(0, 40));
    MustExec(*pool, "DELETE FROM t");
    MustExec(*pool, "INSERT INTO t VALUES(?, ?)", {v, rt::BytesOf(v)});
    Values row;
    // The value is bound in the WHERE clause too, so it must compare equal to what was stored.
    // SQLite's length() of a text stops at a NUL, and the cast to BLOB makes it count all the
    // bytes, 10 for the value with the NUL.
    ASSERT_EQ(pool->QueryRowContext(rt::Background(), "SELECT v, b, length(CAST(v AS BLOB)) FROM t WHERE v=?", {v})->Scan(row),
              nullptr);
    EXPECT_EQ(std::get<std::string>(row[0]), v);
    EXPECT_EQ(rt::ToString(std::get<rt::Bytes>(row[1])), v);
    EXPECT_EQ(std::get<std::int64_t>(row[2]), static_cast<std::int64_t>(v.size()));
  }
  // An unchanged count of schema entries shows that the DROP TABLE text was kept as data and not
  // run.
  EXPECT_EQ(One(*pool, "SELECT count(*) FROM sqlite_master"), count_before);
}

TEST_F(Sqlite, EachKindOfValueIsBoundAsSqliteKeepsIt) {
  auto pool = OpenPool();
  Uuid id{};
  id.Bytes[0] = 0xab;
  id.Bytes[15] = 0x01;
  struct Case {
    rt::Any arg;
    Value want;
  };
  // A bare parameter has no column affinity to convert it, so SELECT ? gives back the form that
  // was bound. A Decimal keeps its trailing zero as text, a Uuid becomes a blob of 16 bytes, and
  // empty bytes stay an empty blob instead of turning into Null.
  const Case cases[] = {
      {rt::Any(), Null{}},
      {rt::Any(true), std::int64_t(1)},
      {rt::Any(rt::Uint(5)), std::int64_t(5)},
      {rt::Any(-2.5), -2.5},
      {rt::Any(ytime::Unix(1700000000, 5).UTC()), std::string("2023-11-14 22:13:20.000000005+00:00")},
      {rt::Any(Decimal{"12.50"}), std::string("12.50")},
      {rt::Any(id), rt::Bytes(id.Bytes.begin(), id.Bytes.end())},
      {rt::Any(rt::Bytes::Make(0)), rt::Bytes::Make(0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arg.IsNil() ? "nil" : c.arg.type()->name);
    EXPECT_EQ(One(*pool, "SELECT ?", {c.arg}), c.want);
  }
  // SQLite integers are signed, with 9223372036854775807 as the largest. A greater value must
  // fail, as wrapping would store UINT64_MAX as -1.
  EXPECT_EQ(testutil::ErrorText(pool->ExecContext(rt::Background(), "SELECT ?", {rt::Uint(UINT64_MAX)}).err),
            "sqlite: exec: argument 1: 18446744073709551615 is beyond the 64-bit integers SQLite keeps");
}

TEST_F(Sqlite, TheArgumentCountMustMatch) {
  auto pool = OpenPool();
  EXPECT_EQ(testutil::ErrorText(pool->ExecContext(rt::Background(), "SELECT ?, ?", {1}).err),
            "sqlite: exec: expected 2 arguments, got 1");
  EXPECT_EQ(testutil::ErrorText(pool->QueryContext(rt::Background(), "SELECT ?", {1, 2}).err),
            "sqlite: query: expected 1 arguments, got 2");
  // Calls refused for their argument count must not keep a connection.
  EXPECT_EQ(pool->Stats().InUse, 0);
}

TEST_F(Sqlite, EightThreadsReadAndWriteOneFile) {
  // In the write-ahead log readers never block the writer, and commits
  // need no sync of their own, so no writer waits out the busy timeout
  // behind the others even when the machine is slow.
  auto pool = OpenPool("?_pragma=busy_timeout(5000)&_pragma=journal_mode(WAL)&_pragma=synchronous(NORMAL)");
  MustExec(*pool, "CREATE TABLE t(id INTEGER PRIMARY KEY, n INTEGER)");
  // One statement that all threads insert with.
  auto [insert, perr] = pool->PrepareContext(rt::Background(), "INSERT INTO t(n) VALUES(?)");
  ASSERT_EQ(perr, nullptr);
  constexpr int kThreads = 8;
  constexpr int kRounds = 40;
  std::atomic<int> failures{0};
  std::string first_failure;
  std::mutex mu;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The thread number is captured by value, since the loop goes on changing t while the threads
    // run.
    threads.emplace_back([&, t] {
      for (int i = 0; i < kRounds; ++i) {
        const char* step = "insert";
        // Thread 3 in round 7 inserts 3007. With 40 rounds the number ranges of the threads never
        // meet.
        rt::error err = insert->ExecContext(rt::Background(), {t * 1000 + i}).err;
        if (!err) {
          step = "select";
          auto [rows, qerr] = pool->QueryContext(rt::Background(), "SELECT count(*), max(n) FROM t WHERE n >= ?", {t * 1000});
          err = qerr;
          if (!err) {
            // An error while reading ends the loop just as the last row does, and only Err tells
            // them apart. Reading to the end also frees the connection before a transaction asks
            // for one.
            while (rows->Next()) {
            }
            err = rows->Err();
          }
        }
        // This holds in rounds 0, 10, 20 and 30, so each thread commits up to four transactions.
        if (!err && i % 10 == 0) {
          step = "update in a transaction";
          auto [tx, berr] = pool->BeginTx(rt::Background());
          // Setting n to itself takes part in the contention without changing the data. If the
          // update fails, tx is dropped uncommitted at the end of the block and rolls back.
          err = berr ? berr : tx->ExecContext(rt::Background(), "UPDATE t SET n=n WHERE id=?", {i}).err;
          if (!err) {
            step = "commit";
            err = tx->Commit();
          }
        }
        if (err) {
          std::lock_guard lock(mu);
          // The lock guards first_failure, which the first thread to fail writes. It is read
          // without the lock below, after the threads are joined.
          if (failures++ == 0) first_failure = std::string(step) + ": " + err->Error();
        }
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(failures.load(), 0) << first_failure;
  // 8 threads with 40 inserts each make 320 rows.
  EXPECT_EQ(One(*pool, "SELECT count(*) FROM t"), Value(std::int64_t(kThreads * kRounds)));
}

}  // namespace
}  // namespace ysql
