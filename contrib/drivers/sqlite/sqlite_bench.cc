// 10,000 rows of 10 columns inserted inside one transaction: through the
// driver's DoInsert with 100, 500 and 1000 rows per statement, against raw
// libsqlite3 with one prepared multi-row statement of the same size reused.
// Each iteration rolls its transaction back, so every one starts from an
// empty table.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "contrib/drivers/sqlite/sqlite.h"
#include "database/ysql/pool.h"
#include "database/ysql/tx.h"
#include "internal/benchutil/benchutil.h"

namespace {

// A batch size used below must divide this number: 10000 rows make 100, 20 or 10 statements. With
// 300, the last raw statement would start at row 9900 and read past the prepared texts.
constexpr int kRows = 10000;
// Even columns hold integers and odd ones texts, in the table definition as in both benchmarks;
// the c % 2 tests and the loop from 1 in steps of 2 depend on that.
constexpr int kColumns = 10;
const char* const kCreate =
    "CREATE TABLE IF NOT EXISTS t(c0 INTEGER, c1 TEXT, c2 INTEGER, c3 TEXT, c4 INTEGER, c5 TEXT, c6 INTEGER, c7 TEXT,"
    " c8 INTEGER, c9 TEXT)";

// The first call removes a file left by an earlier run and creates the empty table; later calls
// just return the path. Both benchmarks go through here, so whichever runs first finds the table
// ready.
const std::string& DatabaseFile() {
  static const std::string* path = [] {
    auto* p = new std::string((std::filesystem::temp_directory_path() / "sqlite_driver_bench.db").string());
    std::filesystem::remove(*p);
    sqlite3* db = nullptr;
    sqlite3_open(p->c_str(), &db);
    sqlite3_exec(db, kCreate, nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return p;
  }();
  return *path;
}

std::string Column(int c) { return "c" + std::to_string(c); }
std::string Text(int row, int c) { return "value " + std::to_string(row) + "/" + std::to_string(c); }

// Made on first use and then shared by the three batch sizes. The driver is registered before the
// group is opened, since the node refers to it by the type "sqlite".
rt::Ptr<ydb::DB> Database() {
  static const rt::Ptr<ydb::DB> db = [] {
    sqlite::Init();
    ydb::ConfigNode node{};
    node.Type = "sqlite";
    node.Name = DatabaseFile();
    ydb::SetConfigGroup("sqlite_bench", {node});
    auto [made, err] = ydb::NewByGroup("sqlite_bench");
    if (err) std::abort();
    return made;
  }();
  return db;
}

// Row 2 starts with the integer 20 in c0 and the text "value 2/1" in c1. The raw benchmark binds
// the same values, which keeps the two comparable.
rt::Slice<rt::AnyMap> Rows() {
  rt::Slice<rt::AnyMap> rows;
  for (int r = 0; r < kRows; ++r) {
    rt::AnyMap row = rt::AnyMap::Make(kColumns);
    for (int c = 0; c < kColumns; ++c) {
      row.Set(Column(c), c % 2 == 0 ? rt::Any(rt::Int(r * kColumns + c)) : rt::Any(Text(r, c)));
    }
    rows.Append(std::move(row));
  }
  return rows;
}

void BM_DriverInsert(benchmark::State& state) {
  const rt::Ptr<ydb::DB> db = Database();
  const rt::Slice<rt::AnyMap> rows = Rows();
  ydb::DoInsertOption option{};
  option.BatchCount = rt::Int(state.range(0));
  auto [pool, perr] = db->Master();
  if (perr) return state.SkipWithError(perr->Error().c_str());
  // Taken after the rows are built and the pool is fetched, so their allocations stay out of the
  // count.
  const std::int64_t before = benchutil::Allocations();
  for (auto _ : state) {
    const rt::Context ctx = rt::Background();
    auto [begun, berr] = db->DoCommit(ctx, {.Db = pool, .Sql = "BEGIN", .Type = "DB.Begin"});
    if (berr) return state.SkipWithError(berr->Error().c_str());
    // DoInsert is given a null link, so the transaction reaches it through this context.
    const rt::Context txctx = ydb::WithTX(begun.Tx->GetCtx(), begun.Tx);
    auto [res, err] = db->DoInsert(txctx, nullptr, "t", rows, option);
    // A short count stops the run as an error, so a partial insert is not timed as a full one.
    if (err || res.Affected != kRows) return state.SkipWithError(err ? err->Error().c_str() : "rows lost");
    (void)db->DoCommit(ctx, {.Tx = begun.Tx->GetSqlTX(), .Type = std::string(ydb::kCommitTxRollback)});
  }
  benchutil::CountAllocations(state, before);
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_DriverInsert)->Arg(100)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_RawInsert(benchmark::State& state) {
  const int batch = static_cast<int>(state.range(0));
  sqlite3* db = nullptr;
  sqlite3_open(DatabaseFile().c_str(), &db);
  std::string sql = "INSERT INTO t(";
  for (int c = 0; c < kColumns; ++c) sql += (c ? "," : "") + Column(c);
  sql += ") VALUES";
  // A batch of 2 gives two groups of ten question marks, "(?,...,?),(?,...,?)".
  for (int r = 0; r < batch; ++r) {
    sql += r ? ",(" : "(";
    for (int c = 0; c < kColumns; ++c) sql += c ? ",?" : "?";
    sql += ")";
  }
  sqlite3_stmt* stmt = nullptr;
  // The largest batch needs 1000 * 10 = 10000 parameters; a library with a lower limit refuses the
  // statement here, and the benchmark is skipped with its message.
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
    return state.SkipWithError(sqlite3_errmsg(db));
  }
  // The 50000 texts are made before timing and stay put until the statement is finalized.
  // SQLITE_STATIC tells SQLite not to copy them, so changing this vector while they are bound
  // would leave dangling pointers.
  std::vector<std::string> texts;
  for (int r = 0; r < kRows; ++r) {
    for (int c = 1; c < kColumns; c += 2) texts.push_back(Text(r, c));
  }
  for (auto _ : state) {
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    // Starts again at 0 in each iteration and moves in the row and column order in which the texts
    // were stored.
    std::size_t text = 0;
    for (int first = 0; first < kRows; first += batch) {
      for (int r = 0; r < batch; ++r) {
        for (int c = 0; c < kColumns; ++c) {
          // SQLite counts parameters from 1, so row 1, column 2 of a batch is parameter 13.
          const int at = r * kColumns + c + 1;
          if (c % 2 == 0) {
            sqlite3_bind_int64(stmt, at, (first + r) * kColumns + c);
          } else {
            const std::string& t = texts[text++];
            sqlite3_bind_text(stmt, at, t.data(), static_cast<int>(t.size()), SQLITE_STATIC);
          }
        }
      }
      if (sqlite3_step(stmt) != SQLITE_DONE) return state.SkipWithError(sqlite3_errmsg(db));
      // A stepped statement must be reset before it can be bound again. The old bindings survive
      // the reset, but the next batch overwrites them all.
      sqlite3_reset(stmt);
    }
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  // Finalizing comes first because sqlite3_close refuses a connection that still has open
  // statements.
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_RawInsert)->Arg(100)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
