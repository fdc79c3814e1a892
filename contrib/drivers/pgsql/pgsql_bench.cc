// A primary-key point select on the PostgreSQL server of YX_TEST_PGSQL_LINK
// through GetOne, through the pool, against raw libpq with the statement
// prepared once (PQexecPrepared) and prepared per call; 32 tasks against a
// pool of 8; inserts of 10,000 rows of 10 columns in batches of 100, 500 and
// 1000 against a raw multi-row prepared insert.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "contrib/drivers/pgsql/pgsql.h"
#include "database/ydb/ydb.h"
#include "database/ysql/ysql.h"

namespace {

constexpr int kRows = 1000;
constexpr int kInsertRows = 10000;
constexpr int kColumns = 10;

// An empty variable counts as unset, so callers have only null to test for.
const char* Source() {
  const char* s = std::getenv("YX_TEST_PGSQL_LINK");
  return s != nullptr && *s != '\0' ? s : nullptr;
}

// Needs a non-null Source(), which Prepared checks first. The caller owns the connection and must
// end it with PQfinish.
PGconn* Connect() {
  PGconn* conn = PQconnectdb(Source());
  if (PQstatus(conn) != CONNECTION_OK) std::abort();
  return conn;
}

// PQexec accepts several statements in one string, which the set-up below relies on.
void Run(PGconn* conn, const std::string& sql) { PQclear(PQexec(conn, sql.c_str())); }

// The tables, made once: t with kRows rows, w with ten columns.
bool Prepared() {
  // The static's initialiser runs once per process, so later benchmarks reuse the schema and the
  // configuration group; a false answer is kept too.
  static const bool ready = [] {
    if (Source() == nullptr) return false;
    PGconn* conn = Connect();
    Run(conn, "DROP SCHEMA IF EXISTS pgsql_bench CASCADE; CREATE SCHEMA pgsql_bench;"
              "CREATE TABLE pgsql_bench.t (id int PRIMARY KEY, name text);"
              "INSERT INTO pgsql_bench.t SELECT g, 'name ' || g FROM generate_series(1, " +
                  std::to_string(kRows) + ") g;"
              "CREATE TABLE pgsql_bench.w (c0 int, c1 int, c2 int, c3 int, c4 int, c5 text, c6 text, c7 text, "
              "c8 text, c9 text)");
    PQfinish(conn);
    pgsql::Init();
    ydb::ConfigNode node{};
    node.Type = "pgsql";
    // A native link keeps its own pairs: the search path goes in it.
    node.Link = std::string(Source()) + " search_path=pgsql_bench";
    node.Namespace = "pgsql_bench";  // where the catalogue reads look
    // Db() looks the group up by this name, so Prepared has to run before it.
    ydb::SetConfigGroup("pgsql_bench", ydb::ConfigGroup{node});
    return true;
  }();
  return ready;
}

rt::Ptr<ydb::DB> Db() {
  auto [db, err] = ydb::Instance("pgsql_bench");
  if (err) std::abort();
  return db;
}

// Lets the pool benchmarks write plain t for pgsql_bench.t, as the raw libpq ones do not.
std::string SearchPath() { return std::string(Source()) + " search_path=pgsql_bench"; }

// A macro, because its return has to leave the benchmark function itself.
#define NEEDS_SERVER(state)                                                   \
  if (!Prepared()) {                                                          \
    (state).SkipWithError("YX_TEST_PGSQL_LINK is not set (scripts/servers/pg.sh start)"); \
    return;                                                                   \
  }

void BM_GetOne(benchmark::State& state) {
  NEEDS_SERVER(state);
  rt::Ptr<ydb::DB> db = Db();
  rt::Int id = 0;
  for (auto _ : state) {
    // The ids cycle through the table: 0 asks for 1, 999 for 1000, and 1000 for 1 again, so a row
    // is always found.
    auto [row, err] = db->GetOne(rt::Background(), "SELECT name FROM t WHERE id=?", {id % kRows + 1});
    if (err) std::abort();
    benchmark::DoNotOptimize(row);
    ++id;
  }
}
BENCHMARK(BM_GetOne);

void BM_PoolQueryContext(benchmark::State& state) {
  NEEDS_SERVER(state);
  auto [pool, err] = ysql::Pool::Open("postgres", SearchPath());
  if (err) std::abort();
  rt::Int id = 0;
  for (auto _ : state) {
    // Written with $1 because the pool is called directly, without the driver's DoFilter that
    // turns ? into $n.
    auto [rows, qerr] = pool->QueryContext(rt::Background(), "SELECT name FROM t WHERE id=$1", {id % kRows + 1});
    // The error is tested first, so rows is not touched after a failed query. One Next is enough
    // for a primary-key match.
    if (qerr || !rows->Next()) std::abort();
    benchmark::DoNotOptimize(rows->Current());
    (void)rows->Close();
    ++id;
  }
}
BENCHMARK(BM_PoolQueryContext);

void BM_RawPreparedOnce(benchmark::State& state) {
  NEEDS_SERVER(state);
  PGconn* conn = Connect();
  // With no parameter types given, the server infers that $1 is an int. The name s belongs to this
  // connection only.
  PQclear(PQprepare(conn, "s", "SELECT name FROM pgsql_bench.t WHERE id=$1", 0, nullptr));
  int id = 0;
  for (auto _ : state) {
    // A named string, since values keeps a pointer into it until the call returns. The conversion
    // is part of the timed work.
    const std::string text = std::to_string(id % kRows + 1);
    const char* values[] = {text.c_str()};
    PGresult* r = PQexecPrepared(conn, "s", 1, values, nullptr, nullptr, 0);
    // An error result has no tuples either, so this also catches a failed call.
    if (PQntuples(r) != 1) std::abort();
    benchmark::DoNotOptimize(PQgetvalue(r, 0, 0));
    PQclear(r);
    ++id;
  }
  PQfinish(conn);
}
BENCHMARK(BM_RawPreparedOnce);

void BM_RawPreparedPerCall(benchmark::State& state) {
  NEEDS_SERVER(state);
  PGconn* conn = Connect();
  int id = 0;
  for (auto _ : state) {
    const std::string text = std::to_string(id % kRows + 1);
    const char* values[] = {text.c_str()};
    // PQexecParams has the server parse and plan the text on each call, the cost that
    // BM_RawPreparedOnce pays once.
    PGresult* r = PQexecParams(conn, "SELECT name FROM pgsql_bench.t WHERE id=$1", 1, nullptr, values, nullptr,
                               nullptr, 0);
    if (PQntuples(r) != 1) std::abort();
    benchmark::DoNotOptimize(PQgetvalue(r, 0, 0));
    PQclear(r);
    ++id;
  }
  PQfinish(conn);
}
BENCHMARK(BM_RawPreparedPerCall);

// 32 tasks share a pool of 8; items are point selects.
void BM_Pool32Tasks(benchmark::State& state) {
  NEEDS_SERVER(state);
  auto [pool, err] = ysql::Pool::Open("postgres", SearchPath());
  if (err) std::abort();
  pool->SetMaxOpenConns(8);
  // The argument is the idle limit, 4 or 2, both below the open limit of 8; the opened counter
  // reports the pool's Opened figure for each.
  pool->SetMaxIdleConns(state.range(0));
  constexpr int kPerTask = 200;
  for (auto _ : state) {
    std::vector<std::thread> tasks;
    for (int t = 0; t < 32; ++t) {
      // t is copied because the loop changes it; pool can be captured by reference because the
      // threads are joined before it goes out of scope.
      tasks.emplace_back([&, t] {
        for (int i = 0; i < kPerTask; ++i) {
          ysql::Values row;
          // Tasks start one id apart: task 0 reads 1 to 200, task 31 reads 32 to 231.
          if (pool->QueryRowContext(rt::Background(), "SELECT name FROM t WHERE id=$1", {rt::Int((t + i) % kRows + 1)})
                  ->Scan(row) != nullptr) {
            std::abort();
          }
        }
      });
    }
    for (std::thread& t : tasks) t.join();
  }
  state.SetItemsProcessed(state.iterations() * 32 * kPerTask);
  state.counters["opened"] = static_cast<double>(pool->Stats().Opened);
}
// Real time is used because the work happens in other threads, while the benchmark's own thread
// mostly waits in join.
BENCHMARK(BM_Pool32Tasks)->Arg(4)->Arg(2)->UseRealTime()->Unit(benchmark::kMillisecond);

rt::Slice<rt::AnyMap> InsertRows() {
  rt::Slice<rt::AnyMap> rows;
  for (int i = 0; i < kInsertRows; ++i) {
    rt::AnyMap row = rt::AnyMap::Make();
    for (int c = 0; c < kColumns; ++c) {
      const std::string name = "c" + std::to_string(c);
      // Row 7 has c0 = 7 up to c4 = 11, and "value 7" in c5 to c9; BM_RawMultiRowInsert builds the
      // same values.
      row.Set(name, c < 5 ? rt::Any(rt::Int(i + c)) : rt::Any("value " + std::to_string(i)));
    }
    rows.Append(row);
  }
  return rows;
}

void BM_InsertBatch(benchmark::State& state) {
  NEEDS_SERVER(state);
  rt::Ptr<ydb::DB> db = Db();
  const rt::Slice<rt::AnyMap> rows = InsertRows();
  ydb::DoInsertOption option{};
  option.BatchCount = state.range(0);
  for (auto _ : state) {
    // Table w has no primary key, so the driver puts no field in the context and these inserts run
    // without RETURNING.
    auto [r, err] = db->DoInsert(rt::Background(), nullptr, "w", rows, option);
    if (err) {
      state.SkipWithError(err->Error().c_str());
      return;
    }
    // Emptying the table is left out of the timing, and each iteration starts with no rows.
    state.PauseTiming();
    (void)db->Exec(rt::Background(), "TRUNCATE w");
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kInsertRows);
}
BENCHMARK(BM_InsertBatch)->Arg(100)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

// The same rows through one prepared INSERT of 1000 rows, run ten times.
void BM_RawMultiRowInsert(benchmark::State& state) {
  NEEDS_SERVER(state);
  // 1000 rows of 10 columns take 10,000 parameters, within the protocol's limit of 65,535 per
  // statement.
  constexpr int kBatch = 1000;
  PGconn* conn = Connect();
  std::string sql = "INSERT INTO pgsql_bench.w VALUES ";
  for (int i = 0; i < kBatch; ++i) {
    sql += i == 0 ? "(" : ",(";
    // Placeholders run row by row from 1: row 2, column 3 is $24.
    for (int c = 0; c < kColumns; ++c) sql += (c == 0 ? "$" : ",$") + std::to_string(i * kColumns + c + 1);
    sql += ")";
  }
  PQclear(PQprepare(conn, "ins", sql.c_str(), 0, nullptr));
  // Owns the text that values points into. Assigning a string can move its buffer, so the pointer
  // is taken again after each assignment.
  std::vector<std::string> texts(kBatch * kColumns);
  std::vector<const char*> values(texts.size());
  for (auto _ : state) {
    for (int start = 0; start < kInsertRows; start += kBatch) {
      for (int i = 0; i < kBatch; ++i) {
        for (int c = 0; c < kColumns; ++c) {
          const int row = start + i;
          texts[i * kColumns + c] = c < 5 ? std::to_string(row + c) : "value " + std::to_string(row);
          values[i * kColumns + c] = texts[i * kColumns + c].c_str();
        }
      }
      PGresult* r = PQexecPrepared(conn, "ins", static_cast<int>(values.size()), values.data(), nullptr, nullptr, 0);
      if (PQresultStatus(r) != PGRES_COMMAND_OK) std::abort();
      PQclear(r);
    }
    state.PauseTiming();
    Run(conn, "TRUNCATE pgsql_bench.w");
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kInsertRows);
  PQfinish(conn);
}
BENCHMARK(BM_RawMultiRowInsert)->Unit(benchmark::kMillisecond);

}  // namespace

