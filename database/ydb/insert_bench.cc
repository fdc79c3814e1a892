// 10,000 rows of 10 columns inserted in one transaction on SQLite through
// DoInsert with 100, 500 and 1,000 rows per statement, against libsqlite3
// itself with one prepared multi-row statement of the same size reused for
// every batch. Both roll the transaction back, so every run starts from
// an empty table. 4,000 rows per statement bind 40,000 parameters, above
// SQLite's default limit of 32,766 (a library built with a higher limit
// runs them).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "database/ydb/test_driver_test.h"
#include "database/ydb/tx.h"
#include "database/ydb/ydb.h"

namespace {

constexpr int kRows = 10000;
constexpr int kColumns = 10;

std::string InsertFile() {
  static const std::string path = (std::filesystem::temp_directory_path() / "ydb_insert_bench.db").string();
  return path;
}

std::string CreateTable() {
  std::string sql = "CREATE TABLE IF NOT EXISTS wide(";
  // Even columns are INTEGER and odd ones TEXT: "c0 INTEGER,c1 TEXT,c2 INTEGER" and so on. Rows
  // and the raw benchmark choose their values by the same parity.
  for (int c = 0; c < kColumns; ++c) sql += (c ? ",c" : "c") + std::to_string(c) + (c % 2 ? " TEXT" : " INTEGER");
  return sql + ")";
}

// Built on the first call and shared by both benchmarks. The old file is removed before anything
// opens it, and the driver and the config group are registered before NewByGroup looks them up.
// The heap-held pointer is not destroyed at exit.
rt::Ptr<ydb::DB> InsertDB() {
  static rt::Ptr<ydb::DB>* db = [] {
    std::filesystem::remove(InsertFile());
    // The test driver straight over the SQLite adapter, without recording.
    ydb::Register("sqlitebench", rt::Ptr<ydb::Driver>(std::make_shared<ydbtest::SqliteDriver>("sqlite")));
    ydb::ConfigNode n{};
    n.Type = "sqlitebench";
    n.Name = InsertFile();
    ydb::SetConfigGroup("insert_bench", {n});
    auto [made, err] = ydb::NewByGroup("insert_bench");
    if (err) std::abort();
    if (made->Exec(rt::Background(), CreateTable()).err) std::abort();
    return new rt::Ptr<ydb::DB>(made);
  }();
  return *db;
}

rt::Slice<rt::AnyMap> Rows() {
  rt::Slice<rt::AnyMap> rows;
  for (int r = 0; r < kRows; ++r) {
    rt::AnyMap row = rt::AnyMap::Make(kColumns);
    for (int c = 0; c < kColumns; ++c) {
      const std::string name = "c" + std::to_string(c);
      if (c % 2) {
        row.Set(name, rt::Any("text " + std::to_string(r)));
      } else {
        // Row 3, column 4 holds 3 * 10 + 4 = 34, the same number the raw benchmark binds for that
        // cell.
        row.Set(name, rt::Any(rt::Int(r * kColumns + c)));
      }
    }
    rows.Append(row);
  }
  return rows;
}

void BM_DoInsertInTransaction(benchmark::State& state) {
  rt::Ptr<ydb::DB> db = InsertDB();
  // Built before the loop, so making the maps is not part of the measured time.
  const rt::Slice<rt::AnyMap> rows = Rows();
  ydb::DoInsertOption option{};
  option.BatchCount = state.range(0);
  auto [pool, perr] = db->Master();
  if (perr) std::abort();
  for (auto _ : state) {
    ydb::DoCommitInput in;
    in.Db = pool;
    in.Sql = "BEGIN";
    in.Type = std::string(ydb::kCommitBegin);
    in.IsTransaction = true;
    auto [out, berr] = db->DoCommit(rt::Background(), std::move(in));
    if (berr) std::abort();
    // The link is null; the transaction reaches DoInsert through the context that WithTX makes.
    auto [res, err] = db->DoInsert(ydb::WithTX(out.Tx->GetCtx(), out.Tx), nullptr, "wide", rows, option);
    (void)out.Tx->GetSqlTX()->Rollback();
    // The rollback above comes before this test, so a failed insert does not leave its transaction
    // open for the next run.
    if (err) {
      // A batch size the library refuses is reported as skipped, and the other sizes still run.
      // The loop must be left after SkipWithError.
      state.SkipWithError(err->Error().c_str());
      break;
    }
    if (res.Affected != kRows) std::abort();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
// 4000 does not divide 10,000, so that run would send statements of 4000, 4000 and 2000 rows.
BENCHMARK(BM_DoInsertInTransaction)->Arg(100)->Arg(500)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

// sqlite3_step answers SQLITE_DONE for a finished insert, while open, prepare and exec answer
// SQLITE_OK; both count as success here.
void Check(int rc, sqlite3* db) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE) {
    std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
    std::abort();
  }
}

// InsertDB is called for its effect alone: it creates the file and the table that the raw
// connection then opens.
void BM_RawSqliteInTransaction(benchmark::State& state) {
  (void)InsertDB();
  const int batch = static_cast<int>(state.range(0));
  sqlite3* db = nullptr;
  Check(sqlite3_open(InsertFile().c_str(), &db), db);
  std::string sql = "INSERT INTO wide(c0";
  for (int c = 1; c < kColumns; ++c) sql += ",c" + std::to_string(c);
  sql += ") VALUES";
  std::string group = "(?";
  for (int c = 1; c < kColumns; ++c) group += ",?";
  group += ")";
  for (int r = 0; r < batch; ++r) sql += (r ? "," : "") + group;
  sqlite3_stmt* stmt = nullptr;
  Check(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr), db);
  std::vector<std::string> texts;
  for (int r = 0; r < kRows; ++r) texts.push_back("text " + std::to_string(r));
  for (auto _ : state) {
    Check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
    // The statement has a fixed number of rows, so the batch size must divide kRows; otherwise the
    // last round would index past the end of texts. 100, 500 and 1000 all do.
    for (int start = 0; start < kRows; start += batch) {
      // Parameters are numbered from 1 and run on across the rows: with 100 rows per statement,
      // row 0 takes 1 to 10 and the last row 991 to 1000.
      int p = 1;
      for (int r = start; r < start + batch; ++r) {
        for (int c = 0; c < kColumns; ++c, ++p) {
          if (c % 2) {
            // SQLITE_STATIC makes SQLite use the bytes without copying them, so texts must stay
            // alive and unchanged until the statement has run.
            sqlite3_bind_text(stmt, p, texts[r].data(), static_cast<int>(texts[r].size()), SQLITE_STATIC);
          } else {
            sqlite3_bind_int64(stmt, p, static_cast<sqlite3_int64>(r) * kColumns + c);
          }
        }
      }
      Check(sqlite3_step(stmt), db);
      // A stepped statement has to be reset before it can be bound again. The old bindings remain
      // and are overwritten by the next batch.
      sqlite3_reset(stmt);
    }
    Check(sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr), db);
  }
  // The statement goes first, since sqlite3_close refuses a connection that still has unfinalized
  // statements.
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_RawSqliteInTransaction)->Arg(100)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
