// Inserts of 10,000 rows on the ClickHouse server of YX_TEST_CLICKHOUSE_LINK:
// through the driver's DoInsert (one prepared statement run row by row in
// one batch, so one request at the commit) against one statement per row
// (one request each), the per-row form without the batch. The table is a
// Memory one: a MergeTree table makes a part per insert, and the server
// then slows the per-row inserts down while it merges them.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "contrib/drivers/clickhouse/clickhouse.h"
#include "database/ydb/ydb.h"
#include "database/ysql/ysql.h"

namespace {

constexpr int kRows = 10000;
constexpr const char* kDatabase = "clickhouse_bench";

const char* Link() {
  const char* s = std::getenv("YX_TEST_CLICKHOUSE_LINK");
  return s != nullptr && *s != '\0' ? s : nullptr;
}

// The object on the bench database with an empty table w, or null without
// a server.
rt::Ptr<ydb::DB> Database() {
  static const rt::Ptr<ydb::DB> db = []() -> rt::Ptr<ydb::DB> {
    if (Link() == nullptr) return nullptr;
    clickhouse::Init();
    auto [admin, err] = ysql::Pool::Open("clickhouse", Link());
    if (err) std::abort();
    for (const std::string sql : {std::string("DROP DATABASE IF EXISTS ") + kDatabase,
                                  std::string("CREATE DATABASE ") + kDatabase,
                                  std::string("CREATE TABLE ") + kDatabase +
                                      ".w (id UInt32, name String, score Float64) ENGINE = Memory"}) {
      if (admin->ExecContext(rt::Background(), sql).err) std::abort();
    }
    ydb::ConfigNode node{};
    node.Type = "clickhouse";
    node.Link = Link();
    node.Name = kDatabase;
    ydb::SetConfigGroup(kDatabase, ydb::ConfigGroup{node});
    auto [db, derr] = ydb::NewByGroup(kDatabase);
    if (derr) std::abort();
    return db;
  }();
  return db;
}

void Truncate(ydb::DB& db) {
  if (db.Exec(rt::Background(), "TRUNCATE TABLE w").err) std::abort();
}

void BM_InsertOneBatch(benchmark::State& state) {
  rt::Ptr<ydb::DB> db = Database();
  if (db == nullptr) return state.SkipWithError("YX_TEST_CLICKHOUSE_LINK is not set");
  rt::Slice<rt::AnyMap> rows;
  for (int i = 0; i < kRows; ++i) {
    rows.Append(rt::AnyMap{{"id", rt::Any(rt::Int(i))}, {"name", rt::Any("name " + std::to_string(i))},
                           {"score", rt::Any(i * 0.5)}});
  }
  for (auto _ : state) {
    state.PauseTiming();
    Truncate(*db);
    state.ResumeTiming();
    if (db->DoInsert(rt::Background(), nullptr, "w", rows, ydb::DoInsertOption{}).err) std::abort();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_InsertOneBatch)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_InsertStatementPerRow(benchmark::State& state) {
  rt::Ptr<ydb::DB> db = Database();
  if (db == nullptr) return state.SkipWithError("YX_TEST_CLICKHOUSE_LINK is not set");
  for (auto _ : state) {
    state.PauseTiming();
    Truncate(*db);
    state.ResumeTiming();
    for (int i = 0; i < kRows; ++i) {
      if (db->Exec(rt::Background(), "INSERT INTO w(id,name,score) VALUES (?,?,?)",
                   {rt::Int(i), "name " + std::to_string(i), i * 0.5})
              .err) {
        std::abort();
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_InsertStatementPerRow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
