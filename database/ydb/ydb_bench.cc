// A warm pool lookup of a group's node (node choice plus pool lookup, with
// and without a schema override) against a plain ymap lookup of a
// precomputed key; cold column reads of 200 tables from 16 tasks through
// the per-key cache against one map-wide lock held across each read; a
// SQLite point select through the commit step (DoQuery, debug off, no
// tracing provider installed) against the pool's own query, with
// allocations per call; the argument expansion against the copies it
// hands back; a model's one-row read against raw libsqlite3 with the
// statement prepared once; a select-cache hit against the same read
// reaching SQLite.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "database/ydb/test_driver_test.h"
#include "database/ydb/ydb.h"
#include "internal/benchutil/benchutil.h"


namespace {

constexpr int kTables = 200;
constexpr int kTasks = 16;

const std::string& DatabaseFile() {
  static const std::string* path = [] {
    auto* p = new std::string((std::filesystem::temp_directory_path() / "ydb_bench.db").string());
    std::filesystem::remove(*p);
    return p;
  }();
  return *path;
}

rt::Ptr<ydb::DB> BenchDB() {
  static rt::Ptr<ydb::DB>* db = [] {
    ydbtest::RegisterSqliteDriver();
    ydb::ConfigNode n{};
    n.Type = "sqlitetest";
    n.Name = DatabaseFile();
    n.Link = "";
    ydb::SetConfigGroup("bench", {n});
    auto [made, err] = ydb::NewByGroup("bench");
    if (err) std::abort();
    auto [pool, perr] = made->Master();
    if (perr) std::abort();
    for (int i = 0; i < kTables; ++i) {
      (void)pool->ExecContext(rt::Background(), "CREATE TABLE IF NOT EXISTS t" + std::to_string(i) + "(a INTEGER, b TEXT)");
    }
    return new rt::Ptr<ydb::DB>(made);
  }();
  return *db;
}

void BM_GetSqlDbWarm(benchmark::State& state) {
  rt::Ptr<ydb::DB> db = BenchDB();
  for (auto _ : state) benchmark::DoNotOptimize(db->GetCore()->getSqlDb(true));
}
BENCHMARK(BM_GetSqlDbWarm);

void BM_GetSqlDbWarmSchema(benchmark::State& state) {
  rt::Ptr<ydb::DB> db = BenchDB();
  const std::string other = DatabaseFile() + ".other";
  for (auto _ : state) benchmark::DoNotOptimize(db->GetCore()->getSqlDb(true, other));
}
BENCHMARK(BM_GetSqlDbWarmSchema);

void BM_MapLookupOfPrecomputedKey(benchmark::State& state) {
  ymap::StrAnyMap links(true);
  const std::string key = ydb::detail::NodeKey(BenchDB()->GetConfig());
  links.Set(key, rt::Any(rt::Int(1)));
  for (auto _ : state) benchmark::DoNotOptimize(links.Get(key));
}
BENCHMARK(BM_MapLookupOfPrecomputedKey);

template <class Read>
void FromTasks(const Read& read) {
  std::vector<std::thread> tasks;
  for (int t = 0; t < kTasks; ++t) {
    tasks.emplace_back([&, t] {
      for (int i = 0; i < kTables; ++i) read("t" + std::to_string((i + t * 13) % kTables));
    });
  }
  for (auto& t : tasks) t.join();
}

void BM_ColdTableFieldsPerKeyOnce(benchmark::State& state) {
  rt::Ptr<ydb::DB> db = BenchDB();
  for (auto _ : state) {
    (void)db->GetCore()->ClearTableFieldsAll(rt::Background());
    FromTasks([&](const std::string& table) { (void)db->TableFields(rt::Background(), table); });
  }
}
BENCHMARK(BM_ColdTableFieldsPerKeyOnce)->UseRealTime()->Unit(benchmark::kMillisecond);

// The baseline: one lock over the map, held while a missing table is read.
void BM_ColdTableFieldsMapWideLock(benchmark::State& state) {
  rt::Ptr<ydb::DB> db = BenchDB();
  ydb::DB& driver = *static_cast<ydb::ForwardingDB&>(*db).Inner();
  for (auto _ : state) {
    std::mutex mu;
    std::map<std::string, ydb::TableFieldMap> cache;
    FromTasks([&](const std::string& table) {
      std::lock_guard lock(mu);
      if (!cache.contains(table)) cache[table] = driver.TableFields(rt::Background(), table).value;
    });
  }
}
BENCHMARK(BM_ColdTableFieldsMapWideLock)->UseRealTime()->Unit(benchmark::kMillisecond);

constexpr int kPointRows = 1000;
const char* const kPointSelectById = "SELECT id, name FROM p WHERE id=?";

// An object on a file of kPointRows rows, over the plain SQLite adapter.
rt::Ptr<ydb::DB> PointDB() {
  static rt::Ptr<ydb::DB>* db = [] {
    ydb::Register("sqlitebench", rt::Ptr<ydb::Driver>(std::make_shared<ydbtest::SqliteDriver>("sqlite")));
    const std::string path = DatabaseFile() + ".point";
    std::filesystem::remove(path);
    ydb::ConfigNode n{};
    n.Type = "sqlitebench";
    n.Name = path;
    ydb::SetConfigGroup("point", {n});
    auto [made, err] = ydb::NewByGroup("point");
    if (err) std::abort();
    auto [pool, perr] = made->Master();
    if (perr) std::abort();
    (void)pool->ExecContext(rt::Background(), "CREATE TABLE p(id INTEGER PRIMARY KEY, name TEXT)");
    (void)pool->ExecContext(rt::Background(), "BEGIN");
    for (int i = 1; i <= kPointRows; ++i) {
      (void)pool->ExecContext(rt::Background(), "INSERT INTO p VALUES(?, ?)", {rt::Int(i), "name " + std::to_string(i)});
    }
    (void)pool->ExecContext(rt::Background(), "COMMIT");
    return new rt::Ptr<ydb::DB>(made);
  }();
  return *db;
}

void BM_PointSelectPool(benchmark::State& state) {
  auto [pool, err] = PointDB()->Master();
  const rt::Context ctx;
  std::int64_t id = 0;
  std::string name;
  const std::int64_t before = benchutil::Allocations();
  for (auto _ : state) {
    auto [rows, qerr] = pool->QueryContext(ctx, kPointSelectById, {rt::Int(id++ % kPointRows + 1)});
    if (qerr || !rows->Next()) state.SkipWithError("no row");
    name = std::get<std::string>(rows->Current()[1]);
    (void)rows->Close();
  }
  benchutil::CountAllocations(state, before);
}
BENCHMARK(BM_PointSelectPool);

void BM_PointSelectDoQuery(benchmark::State& state) {
  rt::Ptr<ydb::DB> db = PointDB();
  const rt::Context ctx;
  std::int64_t id = 0;
  std::string name;
  const std::int64_t before = benchutil::Allocations();
  for (auto _ : state) {
    auto [rows, qerr] = db->DoQuery(ctx, nullptr, kPointSelectById, {rt::Int(id++ % kPointRows + 1)});
    if (qerr || rows.Len() != 1) state.SkipWithError("no row");
    name = rows[0].Value(1)->String();
  }
  benchutil::CountAllocations(state, before);
}
BENCHMARK(BM_PointSelectDoQuery);

// The argument expansion of a point select with plain arguments, against
// the copies of text and list it hands back; and with a list widened.
const std::string kPointSelect = "SELECT * FROM t WHERE id=? AND name=? AND a=?";
const rt::AnyList kPlainArgs{rt::Int(7), std::string("ann"), 2.5};

void BM_ArgumentsCopied(benchmark::State& state) {
  for (auto _ : state) {
    ydb::HandledArguments out{kPointSelect, rt::AnyList::Make(0, kPlainArgs.Len())};
    for (const rt::Any& a : kPlainArgs) out.args.Append(a);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_ArgumentsCopied);

void BM_HandleArgumentsPlain(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ydb::handleArguments(kPointSelect, kPlainArgs));
}
BENCHMARK(BM_HandleArgumentsPlain);

void BM_HandleArgumentsList(benchmark::State& state) {
  const rt::AnyList args{rt::Slice<rt::Int>{1, 2, 3, 4, 5}, std::string("ann")};
  for (auto _ : state) benchmark::DoNotOptimize(ydb::handleArguments("SELECT * FROM t WHERE id IN(?) AND name=?", args));
}
BENCHMARK(BM_HandleArgumentsList);

void BM_FormatSqlWithArgs(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ydb::FormatSqlWithArgs(kPointSelect, kPlainArgs));
}
BENCHMARK(BM_FormatSqlWithArgs);

}  // namespace

// Keys of a 50-column table mapped to its columns through
// mappingAndFilterData (columns cached), with keys that are exact column
// names and with keys that match only loosely, against a plain loop
// renaming the keys by a prepared table.
namespace {

constexpr int kWideColumns = 50;

std::string WideColumn(int i) { return "column_" + std::to_string(i); }
std::string WideKey(int i) { return "Column" + std::to_string(i); }

rt::Ptr<ydb::DB> WideDB() {
  static rt::Ptr<ydb::DB>* db = [] {
    rt::Ptr<ydb::DB> made = BenchDB();
    std::string sql = "CREATE TABLE IF NOT EXISTS wide(";
    for (int i = 0; i < kWideColumns; ++i) sql += (i ? ", " : "") + WideColumn(i) + " INTEGER";
    if (made->Exec(rt::Background(), sql + ")").err) std::abort();
    return new rt::Ptr<ydb::DB>(made);
  }();
  return *db;
}

rt::AnyMap WideData(bool exact) {
  rt::AnyMap data = rt::AnyMap::Make(kWideColumns);
  for (int i = 0; i < kWideColumns; ++i) data.Set(exact ? WideColumn(i) : WideKey(i), rt::Any(rt::Int(i)));
  return data;
}

void BM_MappingAndFilterData(benchmark::State& state) {
  const bool exact = state.range(0) != 0;
  rt::Ptr<ydb::DB> db = WideDB();
  ydb::Core& core = *db->GetCore();
  for (auto _ : state) {
    auto [data, err] = core.mappingAndFilterData(rt::Background(), "", "wide", WideData(exact), true);
    if (err || data.Len() != kWideColumns) std::abort();
    benchmark::DoNotOptimize(data);
  }
}
BENCHMARK(BM_MappingAndFilterData)->ArgName("exact")->Arg(1)->Arg(0);

void BM_PlainRenameLoop(benchmark::State& state) {
  const bool exact = state.range(0) != 0;
  std::map<std::string, std::string, std::less<>> rename;
  for (int i = 0; i < kWideColumns; ++i) rename[exact ? WideColumn(i) : WideKey(i)] = WideColumn(i);
  for (auto _ : state) {
    rt::AnyMap data = WideData(exact);
    rt::AnyMap out = rt::AnyMap::Make(kWideColumns);
    for (const auto& [key, value] : data) {
      if (auto it = rename.find(key); it != rename.end()) out.Set(it->second, value);
    }
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_PlainRenameLoop)->ArgName("exact")->Arg(1)->Arg(0);

// Building a model's point select (table, condition, fields, order) into
// its statement and arguments with a warm column cache; compare with
// BM_PointSelectPool, the same select run by the pool itself.
void BM_ModelBuildPointSelect(benchmark::State& state) {
  ydb::Core* core = PointDB()->GetCore();
  auto statement = [&](rt::Int id) {
    rt::Ptr<ydb::Model> m = core->Model({"p"})->Where("id", id)->Fields("id,name")->Order("id desc");
    return m->getHolderAndArgsAsSubModel();
  };
  (void)statement(1);  // the columns cached
  rt::Int id = 0;
  const std::int64_t before = benchutil::Allocations();
  for (auto _ : state) benchmark::DoNotOptimize(statement(id++ % kPointRows + 1));
  benchutil::CountAllocations(state, before);
}
BENCHMARK(BM_ModelBuildPointSelect);

// A model's one-row read, Model("user").Where("id", 1).One(), against raw
// libsqlite3 running the same statement prepared once, on the same file.
const char* const kUserOne = "SELECT * FROM `user` WHERE `id`=? LIMIT 1";

rt::Ptr<ydb::DB> UserDB() {
  static rt::Ptr<ydb::DB>* db = [] {
    rt::Ptr<ydb::DB> made = PointDB();
    auto [pool, perr] = made->Master();
    if (perr) std::abort();
    (void)pool->ExecContext(rt::Background(), "CREATE TABLE IF NOT EXISTS user(id INTEGER PRIMARY KEY, name TEXT)");
    (void)pool->ExecContext(rt::Background(), "INSERT OR REPLACE INTO user VALUES(1, 'name 1')");
    return new rt::Ptr<ydb::DB>(made);
  }();
  return *db;
}

void BM_ModelOne(benchmark::State& state) {
  ydb::Core* core = UserDB()->GetCore();
  std::string name;
  (void)core->Model({"user"})->Where("id", 1)->One();  // the columns cached
  const std::int64_t before = benchutil::Allocations();
  for (auto _ : state) {
    auto [row, err] = core->Model({"user"})->Where("id", 1)->One();
    if (err || row.IsEmpty()) {
      state.SkipWithError(err ? err->Error().c_str() : "no row");
      break;
    }
    name = row.Get("name")->String();
  }
  benchutil::CountAllocations(state, before);
}
BENCHMARK(BM_ModelOne);

void BM_RawSqlitePreparedOne(benchmark::State& state) {
  (void)UserDB();
  sqlite3* conn = nullptr;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_open_v2((DatabaseFile() + ".point").c_str(), &conn, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(conn, kUserOne, -1, &stmt, nullptr) != SQLITE_OK) {
    state.SkipWithError("cannot prepare");
    return;
  }
  std::int64_t id = 0;
  std::string name;
  for (auto _ : state) {
    sqlite3_bind_int64(stmt, 1, 1);
    if (sqlite3_step(stmt) != SQLITE_ROW) state.SkipWithError("no row");
    id = sqlite3_column_int64(stmt, 0);
    name.assign(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)), sqlite3_column_bytes(stmt, 1));
    sqlite3_reset(stmt);
  }
  benchmark::DoNotOptimize(id);
  sqlite3_finalize(stmt);
  sqlite3_close(conn);
}
BENCHMARK(BM_RawSqlitePreparedOne);

// The select cache: a hit against the same read reaching SQLite, through a
// model built once (the read path alone) and through the whole
// Model("user").Where("id", 1).Cache(...).One() (compare with BM_ModelOne);
// and the hit's key (MD5 of the statement and the argument text) alone.
void SelectCacheRead(benchmark::State& state, bool cached) {
  rt::Ptr<ydb::Model> m = UserDB()->GetCore()->Model({"user"});
  if (cached) m = m->Cache({});
  const rt::Context ctx = m->GetCtx();
  std::string name;
  (void)m->doGetAllBySql(ctx, ydb::Model::queryTypeNormal, kUserOne, {1});  // stored, columns cached
  const std::int64_t before = benchutil::Allocations();
  for (auto _ : state) {
    auto [rows, err] = m->doGetAllBySql(ctx, ydb::Model::queryTypeNormal, kUserOne, {1});
    if (err || rows.Len() != 1) state.SkipWithError("no row");
    name = rows[0].Get("name")->String();
  }
  benchutil::CountAllocations(state, before);
}
void BM_SelectCacheHit(benchmark::State& state) { SelectCacheRead(state, true); }
BENCHMARK(BM_SelectCacheHit);
void BM_SelectReadReachingSqlite(benchmark::State& state) { SelectCacheRead(state, false); }
BENCHMARK(BM_SelectReadReachingSqlite);

void BM_ModelOneCacheHit(benchmark::State& state) {
  ydb::Core* core = UserDB()->GetCore();
  std::string name;
  (void)core->Model({"user"})->Where("id", 1)->Cache({})->One();  // stored
  const std::int64_t before = benchutil::Allocations();
  for (auto _ : state) {
    auto [row, err] = core->Model({"user"})->Where("id", 1)->Cache({})->One();
    if (err || row.IsEmpty()) state.SkipWithError("no row");
    name = row.Get("name")->String();
  }
  benchutil::CountAllocations(state, before);
}
BENCHMARK(BM_ModelOneCacheHit);

void BM_SelectCacheKey(benchmark::State& state) {
  rt::Ptr<ydb::Model> m = UserDB()->GetCore()->Model({"user"})->Cache({});
  for (auto _ : state) benchmark::DoNotOptimize(m->makeSelectCacheKey(kUserOne, {1}));
}
BENCHMARK(BM_SelectCacheKey);

}  // namespace
