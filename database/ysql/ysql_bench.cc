// A primary-key point select through the pool against raw libsqlite3
// (statement prepared once, and prepared per call), with allocations per
// call; pool acquire and release on 8 threads against a mutex-guarded
// vector of handles.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "database/ysql/pool_state.h"
#include "database/ysql/ysql.h"
#include "internal/benchutil/benchutil.h"


namespace {

constexpr int kRows = 1000;

// A database file with kRows rows, made once.
const std::string& DatabaseFile() {
  static const std::string* path = [] {
    auto* p = new std::string((std::filesystem::temp_directory_path() / "ysql_bench.db").string());
    // A file left by an earlier run would already hold the table and its rows, so it is removed
    // first.
    std::filesystem::remove(*p);
    sqlite3* db = nullptr;
    sqlite3_open(p->c_str(), &db);
    // The BEGIN puts the inserts into one transaction; without it SQLite would commit to disk
    // after each row.
    sqlite3_exec(db, "CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT); BEGIN", nullptr, nullptr, nullptr);
    for (int i = 1; i <= kRows; ++i) {
      const std::string sql = "INSERT INTO t VALUES(" + std::to_string(i) + ", 'name " + std::to_string(i) + "')";
      sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return p;
  }();
  return *path;
}

const char* const kSelect = "SELECT name FROM t WHERE id=?";

void BM_PoolPointSelect(benchmark::State& state) {
  auto [pool, err] = ysql::Pool::Open("sqlite", DatabaseFile());
  const rt::Context ctx;
  std::int64_t id = 0;
  std::string name;
  // Read after the pool is opened, so that allocations made by opening it are not counted.
  const std::int64_t before = benchutil::Allocations();
  for (auto _ : state) {
    // The ids cycle through the table: id 0 selects row 1, 999 selects row 1000, and 1000 starts
    // again at row 1.
    auto [rows, qerr] = pool->QueryContext(ctx, kSelect, {rt::Int(id++ % kRows + 1)});
    if (qerr || !rows->Next()) state.SkipWithError("no row");
    // The text is copied into a string that lives across iterations, as the raw benchmarks do, so
    // the three runs do comparable work.
    name = std::get<std::string>(rows->Current()[0]);
    (void)rows->Close();
  }
  benchutil::CountAllocations(state, before);
}
BENCHMARK(BM_PoolPointSelect);

// The statement read as the layer reads it: bind, step, copy the text.
void ReadOne(sqlite3_stmt* st, std::int64_t id, std::string& name) {
  sqlite3_bind_int64(st, 1, id);
  if (sqlite3_step(st) == SQLITE_ROW) {
    // SQLite owns the text and may free it at the next step, reset or finalize, so it is copied
    // out here.
    name.assign(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                static_cast<std::size_t>(sqlite3_column_bytes(st, 0)));
  }
}

// The lower bound for a select: the statement is compiled before the loop, which then only binds,
// steps and resets.
void BM_RawPreparedOnce(benchmark::State& state) {
  sqlite3* db = nullptr;
  // NOMUTEX leaves out SQLite's own lock on the connection, which is allowed because one thread
  // uses it at a time.
  sqlite3_open_v2(DatabaseFile().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, kSelect, -1, &st, nullptr);
  std::int64_t id = 0;
  std::string name;
  const std::int64_t before = benchutil::Allocations();
  for (auto _ : state) {
    ReadOne(st, id++ % kRows + 1, name);
    // A statement that has been stepped must be reset before it is bound again, or the bind fails.
    // A reset keeps the bound values, so they are cleared separately.
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
  }
  benchutil::CountAllocations(state, before);
  sqlite3_finalize(st);
  sqlite3_close(db);
}
BENCHMARK(BM_RawPreparedOnce);

// The same select with compiling and finalizing inside the loop, which shows what preparing anew
// costs for each call.
void BM_RawPreparedPerCall(benchmark::State& state) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(DatabaseFile().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  std::int64_t id = 0;
  std::string name;
  const std::int64_t before = benchutil::Allocations();
  for (auto _ : state) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, kSelect, -1, &st, nullptr);
    ReadOne(st, id++ % kRows + 1, name);
    sqlite3_finalize(st);
  }
  benchutil::CountAllocations(state, before);
  sqlite3_close(db);
}
BENCHMARK(BM_RawPreparedPerCall);

std::shared_ptr<ysql::detail::PoolState> SharedPool() {
  // The benchmark threads share this one pool. The static initializer runs once even when they
  // arrive together, and the pool is left alive until the process ends.
  static auto* pool = [] {
    auto [connector, err] = ysql::LookupDriver("sqlite")->OpenConnector(DatabaseFile());
    auto* p = new std::shared_ptr<ysql::detail::PoolState>(std::make_shared<ysql::detail::PoolState>(connector));
    (*p)->SetMaxIdle(8);
    return p;
  }();
  return *pool;
}

void BM_PoolAcquireRelease(benchmark::State& state) {
  const auto pool = SharedPool();
  const rt::Context ctx;
  for (auto _ : state) {
    // The lease is a local of the loop body, so it is let go at the end of each iteration; that is
    // the release half of the measurement.
    auto [lease, err] = pool->Acquire(ctx);
    benchmark::DoNotOptimize(lease.get());
  }
}
// Wall time is used because threads waiting for a lock spend little processor time.
BENCHMARK(BM_PoolAcquireRelease)->Threads(8)->UseRealTime();

struct HandleVector {
  std::mutex mu;
  std::vector<sqlite3*> handles;
};

void BM_MutexVectorAcquireRelease(benchmark::State& state) {
  // Eight handles serve eight threads that hold at most one each, so back() never meets an empty
  // vector. Running with more threads needs more handles here.
  static HandleVector* v = [] {
    auto* hv = new HandleVector();
    for (int i = 0; i < 8; ++i) {
      sqlite3* db = nullptr;
      sqlite3_open_v2(DatabaseFile().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
      hv->handles.push_back(db);
    }
    return hv;
  }();
  for (auto _ : state) {
    sqlite3* db;
    {
      // The inner block ends this lock before the handle is put back, so taking and returning are
      // two separate lockings, as with a pool.
      std::lock_guard lock(v->mu);
      db = v->handles.back();
      v->handles.pop_back();
    }
    benchmark::DoNotOptimize(db);
    std::lock_guard lock(v->mu);
    v->handles.push_back(db);
  }
}
BENCHMARK(BM_MutexVectorAcquireRelease)->Threads(8)->UseRealTime();

}  // namespace
