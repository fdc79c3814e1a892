// Against the MariaDB server of YX_TEST_MYSQL_LINK (skipped without it):
// a primary-key point select through GetOne and through Pool::QueryContext
// against raw Connector/C with a prepared statement reused; 32 tasks
// against a pool of 8; inserts of 10k rows of 10 columns with BatchCount
// 100, 500 and 1000 against a raw multi-row prepared insert.
#include <benchmark/benchmark.h>
#include <mysql.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "contrib/drivers/mysql/mysql.h"
#include "database/ydb/insert_option.h"
#include "database/ydb/ydb.h"
#include "database/ysql/mysql_source.h"
#include "database/ysql/ysql.h"

namespace {

// The ids in t run from 1 to kRows, and the selects wrap their counters into that range, so a
// lookup is expected to find its row.
constexpr int kRows = 1000;
// The raw insert binds and executes full batches only, so a batch size has to divide this number;
// otherwise the last statement would insert rows beyond it.
constexpr int kInsertRows = 10000;
// The raw insert spells out c0 to c9 and ten placeholders per row, so its text has to change
// together with this count.
constexpr int kColumns = 10;
const char* const kSelect = "SELECT name FROM t WHERE id=?";

// The server's source with the benchmark's database, made once with the
// point-select table; empty without a server.
const ysql::MysqlSource* Source() {
  // The static runs the setup on the first call only and keeps its outcome, a null one included.
  // The object is not deleted, so the pointer stays valid until the process ends.
  static const ysql::MysqlSource* source = []() -> ysql::MysqlSource* {
    const char* link = std::getenv("YX_TEST_MYSQL_LINK");
    if (link == nullptr || *link == '\0') return nullptr;
    auto [s, err] = ysql::ParseMysqlSource(link);
    if (err) return nullptr;
    auto [admin, aerr] = ysql::Pool::Open("mysql", link);
    const rt::Context ctx;
    (void)admin->ExecContext(ctx, "DROP DATABASE IF EXISTS yx_mysql_bench");
    (void)admin->ExecContext(ctx, "CREATE DATABASE yx_mysql_bench");
    (void)admin->Close();
    // The link given need not name this database, which was created a moment ago. Changing the
    // parsed source before String() makes later connections open in it, those of the raw client
    // included.
    s.database = "yx_mysql_bench";
    auto [pool, perr] = ysql::Pool::Open("mysql", s.String());
    (void)pool->ExecContext(ctx, "CREATE TABLE t(id INT PRIMARY KEY, name VARCHAR(40))");
    std::string insert = "INSERT INTO t VALUES";
    for (int i = 1; i <= kRows; ++i) insert += (i > 1 ? ",(" : "(") + std::to_string(i) + ", 'name " + std::to_string(i) + "')";
    (void)pool->ExecContext(ctx, insert);
    // Even columns hold numbers and odd ones text, the same split by c % 2 that InsertRows and the
    // raw insert use. The id comes from the server, so neither insert sends it.
    std::string columns = "id INT AUTO_INCREMENT PRIMARY KEY";
    for (int c = 0; c < kColumns; ++c) columns += ", c" + std::to_string(c) + (c % 2 ? " VARCHAR(40)" : " BIGINT");
    (void)pool->ExecContext(ctx, "CREATE TABLE w(" + columns + ")");
    (void)pool->Close();
    // The driver has to be registered before Db() opens the group, whose type "mariadb" is one of
    // its names.
    mysql::Init();
    ydb::ConfigNode node{};
    node.Type = "mariadb", node.User = s.user, node.Pass = s.password, node.Protocol = "tcp";
    node.Host = s.host, node.Port = std::to_string(s.port), node.Name = s.database;
    ydb::SetConfigGroup("mysql_bench", {node});
    return new ysql::MysqlSource(s);
  }();
  return source;
}

// Call Source() first: it registers the driver and sets the "mysql_bench" group that is opened
// here.
rt::Ptr<ydb::DB> Db() {
  auto [db, err] = ydb::NewByGroup("mysql_bench");
  return db;
}

void BM_GetOne(benchmark::State& state) {
  if (!Source()) return state.SkipWithError("YX_TEST_MYSQL_LINK is not set");
  const rt::Ptr<ydb::DB> db = Db();
  const rt::Context ctx;
  rt::Int id = 0;
  for (auto _ : state) {
    // The ids cycle through the table: a counter of 999 reads id 1000, and 1000 starts again at id
    // 1.
    auto [row, err] = db->GetOne(ctx, kSelect, {id++ % kRows + 1});
    if (err || row.IsEmpty()) return state.SkipWithError("no row");
    benchmark::DoNotOptimize(row);
  }
}
BENCHMARK(BM_GetOne);

void BM_PoolQueryContext(benchmark::State& state) {
  if (!Source()) return state.SkipWithError("YX_TEST_MYSQL_LINK is not set");
  auto [pool, err] = ysql::Pool::Open("mysql", Source()->String());
  const rt::Context ctx;
  rt::Int id = 0;
  std::string name;
  for (auto _ : state) {
    auto [rows, qerr] = pool->QueryContext(ctx, kSelect, {id++ % kRows + 1});
    if (qerr || !rows->Next()) return state.SkipWithError("no row");
    // The text is copied out, as the raw baseline does, so both pay for handing over a string.
    name = std::get<std::string>(rows->Current()[0]);
    (void)rows->Close();
  }
  (void)pool->Close();
}
BENCHMARK(BM_PoolQueryContext);

// The caller owns the handle and ends it with mysql_close. On a failed connect the handle is
// closed here and null is returned.
MYSQL* RawConnect() {
  const ysql::MysqlSource& s = *Source();
  MYSQL* m = mysql_init(nullptr);
  // Options take effect at connect time, so the character set is chosen before mysql_real_connect.
  mysql_options(m, MYSQL_SET_CHARSET_NAME, "utf8mb4");
  if (!mysql_real_connect(m, s.host.c_str(), s.user.c_str(), s.password.c_str(), s.database.c_str(), s.port, nullptr,
                          0)) {
    mysql_close(m);
    return nullptr;
  }
  return m;
}

// The baseline: one connection, the statement prepared once, a fixed
// result buffer.
void BM_RawPreparedReused(benchmark::State& state) {
  if (!Source()) return state.SkipWithError("YX_TEST_MYSQL_LINK is not set");
  MYSQL* m = RawConnect();
  MYSQL_STMT* st = mysql_stmt_init(m);
  mysql_stmt_prepare(st, kSelect, std::strlen(kSelect));
  long long id = 0;
  MYSQL_BIND param{};
  param.buffer_type = MYSQL_TYPE_LONGLONG;
  // The binding holds the address of id, so the loop only assigns a new id before executing and
  // needs no second bind.
  param.buffer = &id;
  mysql_stmt_bind_param(st, &param);
  // The longest name stored is "name 1000", nine bytes, so 64 leave ample room.
  char buffer[64];
  unsigned long length = 0;
  MYSQL_BIND result{};
  result.buffer_type = MYSQL_TYPE_STRING;
  result.buffer = buffer;
  result.buffer_length = sizeof buffer;
  result.length = &length;
  mysql_stmt_bind_result(st, &result);
  std::string name;
  long long n = 0;
  for (auto _ : state) {
    id = n++ % kRows + 1;
    // The order matters: execute sends the id, store_result brings the whole result to the client,
    // and fetch fills buffer and length.
    if (mysql_stmt_execute(st) != 0 || mysql_stmt_store_result(st) != 0 || mysql_stmt_fetch(st) != 0) {
      return state.SkipWithError("no row");
    }
    // The length reported by the fetch is used instead of relying on a terminating zero.
    name.assign(buffer, length);
    // Releases the stored result before the statement is executed again.
    mysql_stmt_free_result(st);
  }
  mysql_stmt_close(st);
  mysql_close(m);
}
BENCHMARK(BM_RawPreparedReused);

// 32 tasks of point selects against a pool of 8 (argument 1) and with the
// default limits (0): throughput, the 99th percentile, and the churn:
// connections opened and closed over the idle limit.
void BM_Pool32Tasks(benchmark::State& state) {
  if (!Source()) return state.SkipWithError("YX_TEST_MYSQL_LINK is not set");
  const bool limited = state.range(0) != 0;
  auto [pool, err] = ysql::Pool::Open("mysql", Source()->String());
  if (limited) {
    pool->SetMaxOpenConns(8);
    // With the idle limit equal to the open limit, all eight connections can stay idle between
    // queries instead of being closed and opened again.
    pool->SetMaxIdleConns(8);
  }
  constexpr int kTasks = 32, kPerTask = 200;
  std::vector<double> latencies;
  std::int64_t queries = 0;
  for (auto _ : state) {
    // Sized before the threads start, so the outer vector does not move, and each task appends
    // only to its own entry. No lock is needed, and the join below comes before the merge.
    std::vector<std::vector<double>> per(kTasks);
    std::vector<std::thread> tasks;
    for (int t = 0; t < kTasks; ++t) {
      tasks.emplace_back([&, t] {
        const rt::Context ctx;
        for (int i = 0; i < kPerTask; ++i) {
          const auto start = std::chrono::steady_clock::now();
          // Each task begins 200 ids after the one before, wrapping at 1000: task 5 starts at id 1
          // again, like task 0.
          auto [rows, qerr] = pool->QueryContext(ctx, kSelect, {rt::Int((t * kPerTask + i) % kRows + 1)});
          if (!qerr) {
            while (rows->Next()) {
            }
            (void)rows->Close();
          }
          // The time runs from before QueryContext until the rows are closed, so it includes what
          // a task spends waiting for a connection.
          per[t].push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        }
      });
    }
    for (std::thread& t : tasks) t.join();
    for (const auto& p : per) latencies.insert(latencies.end(), p.begin(), p.end());
    queries += kTasks * kPerTask;
  }
  std::sort(latencies.begin(), latencies.end());
  // One iteration gives 32 * 200 = 6400 latencies, so the index is 6336. For a list that is not
  // empty the index stays below its size.
  state.counters["p99_us"] = latencies.empty() ? 0 : latencies[latencies.size() * 99 / 100];
  state.counters["queries_per_s"] = benchmark::Counter(static_cast<double>(queries), benchmark::Counter::kIsRate);
  // Read before the pool is closed; the counters cover all iterations of this run, as they share
  // one pool.
  const ysql::PoolStats stats = pool->Stats();
  state.counters["opened"] = static_cast<double>(stats.Opened);
  state.counters["idle_closed"] = static_cast<double>(stats.MaxIdleClosed);
  (void)pool->Close();
}
// The queries run on other threads while this one waits in join, so wall time, not this thread's
// CPU time, has to drive the measurement and the rate.
BENCHMARK(BM_Pool32Tasks)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);

// Row 7 has c2 = 14 and c3 = "value 7". The largest number is 9999 * 8 = 79992, so the int product
// cannot overflow.
rt::Slice<rt::AnyMap> InsertRows() {
  rt::Slice<rt::AnyMap> rows;
  for (int i = 0; i < kInsertRows; ++i) {
    rt::AnyMap m = rt::AnyMap::Make();
    for (int c = 0; c < kColumns; ++c) {
      const std::string name = "c" + std::to_string(c);
      if (c % 2) {
        m.Set(name, rt::Any("value " + std::to_string(i)));
      } else {
        m.Set(name, rt::Any(rt::Int(i * c)));
      }
    }
    rows.Append(m);
  }
  return rows;
}

void BM_InsertBatch(benchmark::State& state) {
  if (!Source()) return state.SkipWithError("YX_TEST_MYSQL_LINK is not set");
  const rt::Ptr<ydb::DB> db = Db();
  // Built once outside the loop, so making the maps is not part of the measured time.
  const rt::Slice<rt::AnyMap> rows = InsertRows();
  ydb::DoInsertOption opt{};
  opt.BatchCount = state.range(0);
  for (auto _ : state) {
    // Emptying the table is left out of the timing, and each iteration inserts into an empty
    // table.
    state.PauseTiming();
    (void)db->Exec(rt::Background(), "TRUNCATE TABLE w");
    state.ResumeTiming();
    auto [r, err] = db->DoInsert(rt::Background(), nullptr, "w", rows, opt);
    if (err) return state.SkipWithError(err->Error().c_str());
  }
}
BENCHMARK(BM_InsertBatch)->Arg(100)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

// The baseline: one multi-row statement of the batch size prepared once,
// executed with all values bound.
void BM_RawMultiRowInsert(benchmark::State& state) {
  if (!Source()) return state.SkipWithError("YX_TEST_MYSQL_LINK is not set");
  const int batch = static_cast<int>(state.range(0));
  MYSQL* m = RawConnect();
  std::string sql = "INSERT INTO w(c0,c1,c2,c3,c4,c5,c6,c7,c8,c9) VALUES";
  // A batch of 1000 rows makes 10000 placeholders, below the 65535 a prepared statement can hold.
  for (int r = 0; r < batch; ++r) sql += r ? ",(?,?,?,?,?,?,?,?,?,?)" : "(?,?,?,?,?,?,?,?,?,?)";
  MYSQL_STMT* st = mysql_stmt_init(m);
  mysql_stmt_prepare(st, sql.data(), sql.size());
  // The three vectors get their full size here and do not grow, so the addresses stored in the
  // bindings stay valid through the execute. Numbers and texts share one index, and each slot is
  // used in only one of them.
  std::vector<long long> numbers(static_cast<std::size_t>(batch) * kColumns);
  std::vector<std::string> texts(static_cast<std::size_t>(batch) * kColumns);
  std::vector<MYSQL_BIND> binds(static_cast<std::size_t>(batch) * kColumns);
  for (auto _ : state) {
    state.PauseTiming();
    mysql_query(m, "TRUNCATE TABLE w");
    state.ResumeTiming();
    // A batch of 500 takes 20 executes for the 10000 rows. Filling the buffers is timed too.
    for (int start = 0; start < kInsertRows; start += batch) {
      for (int r = 0; r < batch; ++r) {
        const int i = start + r;
        for (int c = 0; c < kColumns; ++c) {
          // Row by row, in the order of the placeholders: row 2, column 3 is slot 23.
          const std::size_t k = static_cast<std::size_t>(r) * kColumns + c;
          binds[k] = MYSQL_BIND{};
          if (c % 2) {
            texts[k] = "value " + std::to_string(i);
            binds[k].buffer_type = MYSQL_TYPE_STRING;
            // Taken anew for each batch, because assigning the text may have moved its storage.
            binds[k].buffer = texts[k].data();
            binds[k].buffer_length = texts[k].size();
          } else {
            numbers[k] = static_cast<long long>(i) * c;
            binds[k].buffer_type = MYSQL_TYPE_LONGLONG;
            binds[k].buffer = &numbers[k];
          }
        }
      }
      // Binding copies the structures into the statement, so refilled bindings count only after
      // another bind.
      if (mysql_stmt_bind_param(st, binds.data()) != 0 || mysql_stmt_execute(st) != 0) {
        return state.SkipWithError(mysql_stmt_error(st));
      }
    }
  }
  mysql_stmt_close(st);
  mysql_close(m);
}
BENCHMARK(BM_RawMultiRowInsert)->Arg(100)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
