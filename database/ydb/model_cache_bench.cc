// A select-cache hit of a model against the same read reaching SQLite
// through the model's select hook chain, and the key of the hit (the MD5
// of the statement and its argument text) alone.
//
//   build/release/database/ydb/ydb_bench --benchmark_filter=SelectCache

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "database/ydb/test_driver_test.h"
#include "database/ydb/ydb.h"
#include "internal/benchutil/benchutil.h"

namespace {

constexpr int kRows = 1000;
const char* const kSelectById = "SELECT id, name FROM `p` WHERE `id`=?";

// A model of table p on a file of kRows rows, over the plain SQLite adapter.
rt::Ptr<ydb::Model> CachedModel() {
  // The model is built once and kept for the life of the process, so the benchmarks share one
  // database, one table and one cache. None of them may count on an empty cache.
  static rt::Ptr<ydb::Model>* model = [] {
    ydb::Register("sqlitecachebench", rt::Ptr<ydb::Driver>(std::make_shared<ydbtest::SqliteDriver>("sqlite")));
    const std::string path = (std::filesystem::temp_directory_path() / "ydb_cache_bench.db").string();
    // The path is the same on each run, and a file left there would already hold table p and its
    // rows.
    std::filesystem::remove(path);
    ydb::ConfigNode n{};
    n.Type = "sqlitecachebench";
    n.Name = path;
    ydb::SetConfigGroup("cachebench", {n});
    auto [db, err] = ydb::NewByGroup("cachebench");
    if (err) std::abort();
    auto [pool, perr] = db->Master();
    if (perr) std::abort();
    (void)pool->ExecContext(rt::Background(), "CREATE TABLE p(id INTEGER PRIMARY KEY, name TEXT)");
    (void)pool->ExecContext(rt::Background(), "BEGIN");
    // Ids run from 1 to kRows, the range the timed loops cycle through with id++ % kRows + 1: 0
    // gives 1, 999 gives 1000 and 1000 gives 1 again.
    for (int i = 1; i <= kRows; ++i) {
      (void)pool->ExecContext(rt::Background(), "INSERT INTO p VALUES(?, ?)", {rt::Int(i), "name " + std::to_string(i)});
    }
    (void)pool->ExecContext(rt::Background(), "COMMIT");
    return new rt::Ptr<ydb::Model>(db->GetCore()->Model({"p"})->Cache({}));
  }();
  return *model;
}

// Filling the hook input by hand and calling Next skips the cache lookup of the model's read path,
// so the statement is sent even when its rows are cached.
rt::Result<ydb::Result> FromDatabase(const rt::Ptr<ydb::Model>& m, const rt::Context& ctx, rt::Int id) {
  ydb::HookSelectInput in;
  in.link = m->getLink(false);
  in.Model = m;
  in.Table = m->tables;
  in.Sql = kSelectById;
  in.Args = {id};
  return in.Next(ctx);
}

void BM_SelectCacheHit(benchmark::State& state) {
  rt::Ptr<ydb::Model> m = CachedModel();
  const rt::Context ctx = m->GetCtx();
  // Each id is stored before timing starts. The lookup below has to pass the same statement and
  // argument, since both make up the key.
  for (rt::Int id = 1; id <= kRows; ++id) {
    auto [rows, err] = FromDatabase(m, ctx, id);
    if (err || m->saveSelectResultToCache(ctx, ydb::queryTypeNormal, rows, kSelectById, {id})) std::abort();
  }
  rt::Int id = 0;
  std::string name;
  // Read after the fill, so that only the allocations of the timed loop are counted.
  const std::int64_t before = benchutil::Allocations();
  for (auto _ : state) {
    auto [hit, err] = m->getSelectResultFromCache(ctx, kSelectById, {id++ % kRows + 1});
    if (err || !hit || hit->Len() != 1) state.SkipWithError("no hit");
    name = (*hit)[0].Value(1)->String();
  }
  benchutil::CountAllocations(state, before);
}
BENCHMARK(BM_SelectCacheHit);

// Ends each pass by copying the name out just as the hit benchmark does, so the two differ only in
// where the row comes from.
void BM_SelectCacheReadReachingSqlite(benchmark::State& state) {
  rt::Ptr<ydb::Model> m = CachedModel();
  const rt::Context ctx = m->GetCtx();
  rt::Int id = 0;
  std::string name;
  const std::int64_t before = benchutil::Allocations();
  for (auto _ : state) {
    auto [rows, err] = FromDatabase(m, ctx, id++ % kRows + 1);
    if (err || rows.Len() != 1) state.SkipWithError("no row");
    name = rows[0].Value(1)->String();
  }
  benchutil::CountAllocations(state, before);
}
BENCHMARK(BM_SelectCacheReadReachingSqlite);

void BM_SelectCacheKey(benchmark::State& state) {
  rt::Ptr<ydb::Model> m = CachedModel();
  rt::Int id = 0;
  for (auto _ : state) benchmark::DoNotOptimize(m->makeSelectCacheKey(kSelectById, {id++ % kRows + 1}));
}
BENCHMARK(BM_SelectCacheKey);

}  // namespace
