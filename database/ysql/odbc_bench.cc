// A primary-key point select on PostgreSQL through psqlODBC: the pool over
// the ODBC adapter (statement prepared once, and per call) against the same
// statement prepared once through raw ODBC calls. The server is the one of
// YX_TEST_PGSQL_LINK (scripts/servers/pg.sh prints it).
#include <benchmark/benchmark.h>
#include <sql.h>
#include <sqlext.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "database/ysql/odbc_driver.h"
#include "database/ysql/pg_source.h"
#include "database/ysql/ysql.h"
#include "internal/benchutil/benchutil.h"

namespace {

// Ids run from 1 to kRows, so this must not exceed the 1000 rows that OpenPool inserts by
// generate_series, or a select meets no row and the run is skipped with an error.
constexpr int kRows = 1000;
const char* const kSelect = "SELECT name FROM odbc_bench WHERE id=?";

// The connection string of the server, with unixODBC pointed at a driver
// list of its own; empty without a server.
const std::string& ConnectionString() {
  // The lambda runs once, on the first call, and the string is never deleted, so the reference
  // stays valid to the end of the process. Every benchmark calls this before its first ODBC call,
  // because the driver manager has to find the environment variables set below when it looks up
  // the driver.
  static const std::string* text = [] {
    auto* s = new std::string();
    const char* link = std::getenv("YX_TEST_PGSQL_LINK");
    if (link == nullptr) return s;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("ysql-odbc-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "odbcinst.ini") << "[PostgreSQL]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/psqlodbca.so\n";
    std::ofstream(folder / "odbc.ini") << "";
    setenv("ODBCSYSINI", folder.c_str(), 1);
    setenv("ODBCINSTINI", "odbcinst.ini", 1);
    setenv("ODBCINI", (folder / "odbc.ini").c_str(), 1);
    auto [pg, err] = ysql::ParsePgSource(link);
    *s = "DRIVER={PostgreSQL};SERVER=" + pg.Get("host") + ";PORT=" + pg.Get("port") + ";DATABASE=" + pg.Get("dbname") +
         ";UID=" + pg.Get("user") + ";PWD=" + pg.Get("password");
    return s;
  }();
  return *text;
}

// A pool on the server through the adapter, with the table filled once.
std::shared_ptr<ysql::Pool> OpenPool() {
  // The comma expression turns Register into the initializer of a static, so the name is
  // registered once however many benchmarks open a pool.
  static bool registered =
      (ysql::Register("odbc-bench", ysql::NewOdbcConnectionStringDriver(ysql::OdbcDialect::kPlain)), true);
  (void)registered;
  auto [pool, err] = ysql::Pool::Open("odbc-bench", ConnectionString());
  if (err) return nullptr;
  // Filled by the first pool that opens; a failed open returns above and leaves this to a later
  // call.
  static bool filled = [&] {
    const rt::Context ctx;
    (void)pool->ExecContext(ctx, "DROP TABLE IF EXISTS odbc_bench");
    (void)pool->ExecContext(ctx, "CREATE TABLE odbc_bench(id int PRIMARY KEY, name text)");
    (void)pool->ExecContext(ctx, "INSERT INTO odbc_bench SELECT i, 'name ' || i FROM generate_series(1, 1000) i");
    return true;
  }();
  (void)filled;
  return pool;
}

// Point selects by query(ctx, id) on a pool until the state ends.
template <class Q>
void PointSelects(benchmark::State& state, Q&& query) {
  const rt::Context ctx;
  std::int64_t id = 0;
  std::string name;
  // Read after the setup, so the count covers the loop alone.
  const std::int64_t before = benchutil::Allocations();
  for (auto _ : state) {
    // An id of 0 selects row 1, 999 selects row 1000, and 1000 wraps to row 1 again.
    auto [rows, qerr] = query(ctx, rt::Int(id++ % kRows + 1));
    if (qerr || !rows->Next()) return state.SkipWithError("no row");
    // The value is taken before Close. Closing in every round also lets a prepared statement reuse
    // its handle; with rows still open the adapter would prepare a new one.
    name = std::get<std::string>(rows->Current()[0]);
    (void)rows->Close();
  }
  benchutil::CountAllocations(state, before);
}

void BM_OdbcPoolPreparedOnce(benchmark::State& state) {
  auto pool = ConnectionString().empty() ? nullptr : OpenPool();
  if (pool == nullptr) return state.SkipWithError("set YX_TEST_PGSQL_LINK");
  auto [stmt, err] = pool->PrepareContext(rt::Context(), kSelect);
  if (err) return state.SkipWithError("prepare");
  PointSelects(state, [&](const rt::Context& ctx, rt::Int id) { return stmt->QueryContext(ctx, {id}); });
  (void)stmt->Close();
  (void)pool->Close();
}
// Wall time, because waiting for the server does not show in CPU time.
BENCHMARK(BM_OdbcPoolPreparedOnce)->UseRealTime();

void BM_OdbcPoolQuery(benchmark::State& state) {
  auto pool = ConnectionString().empty() ? nullptr : OpenPool();
  if (pool == nullptr) return state.SkipWithError("set YX_TEST_PGSQL_LINK");
  PointSelects(state, [&](const rt::Context& ctx, rt::Int id) { return pool->QueryContext(ctx, kSelect, {id}); });
  (void)pool->Close();
}
BENCHMARK(BM_OdbcPoolQuery)->UseRealTime();

void BM_OdbcRawPreparedOnce(benchmark::State& state) {
  // OpenPool is called only for its side effect of filling the table; the pool it returns is
  // dropped at once.
  if (ConnectionString().empty() || OpenPool() == nullptr) return state.SkipWithError("set YX_TEST_PGSQL_LINK");
  SQLHENV env;
  SQLHDBC dbc;
  SQLHSTMT st;
  SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
  SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
  SQLSMALLINT out = 0;
  if (!SQL_SUCCEEDED(SQLDriverConnect(dbc, nullptr,
                                      reinterpret_cast<SQLCHAR*>(const_cast<char*>(ConnectionString().c_str())),
                                      SQL_NTS, nullptr, 0, &out, SQL_DRIVER_NOPROMPT))) {
    return state.SkipWithError("connect");
  }
  SQLAllocHandle(SQL_HANDLE_STMT, dbc, &st);
  SQLPrepare(st, reinterpret_cast<SQLCHAR*>(const_cast<char*>(kSelect)), SQL_NTS);
  std::int64_t id = 0, param = 0;
  SQLLEN param_length = 0;
  std::string name;
  const std::int64_t before = benchutil::Allocations();
  for (auto _ : state) {
    param = id++ % kRows + 1;
    // ODBC keeps the address of param and reads it at SQLExecute, so param is declared outside the
    // loop.
    SQLBindParameter(st, 1, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 19, 0, &param, 0, &param_length);
    if (!SQL_SUCCEEDED(SQLExecute(st)) || !SQL_SUCCEEDED(SQLFetch(st))) return state.SkipWithError("no row");
    char buf[1024];
    SQLLEN length = 0;
    // The longest name, "name 1000", has 9 bytes, so it fits buf and length is the exact size
    // without the terminator.
    SQLGetData(st, 1, SQL_C_CHAR, buf, sizeof buf, &length);
    name.assign(buf, static_cast<std::size_t>(length));
    // Closes the cursor but keeps the prepared statement; executing again with the cursor open
    // would fail.
    SQLFreeStmt(st, SQL_CLOSE);
  }
  benchutil::CountAllocations(state, before);
  SQLFreeHandle(SQL_HANDLE_STMT, st);
  SQLDisconnect(dbc);
  SQLFreeHandle(SQL_HANDLE_DBC, dbc);
  SQLFreeHandle(SQL_HANDLE_ENV, env);
}
BENCHMARK(BM_OdbcRawPreparedOnce)->UseRealTime();

}  // namespace
