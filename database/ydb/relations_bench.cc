// ScanList of 10,000 rows into a list attribute of 5,000 records against
// the list filling of the same rows into a list of records; with-loading
// of 1,000 users with a detail and a list of scores (three statements)
// against the plain scan of the users (one) and against loading each
// user's relations on its own (2,001); the statements of each are
// counted.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "database/ydb/test_driver_test.h"
#include "database/ydb/ydb.h"
#include "internal/rt/record.h"

namespace {

constexpr const char* kPkg = "example.com/bench/rel";

struct BenchDetail {
  YX_RECORD(BenchDetail, kPkg);
  YX_FIELD(Uid, "", rt::Int);
  YX_FIELD(Address, "", std::string);
};

struct BenchScore {
  YX_RECORD(BenchScore, kPkg);
  YX_FIELD(Id, "", rt::Int);
  YX_FIELD(Uid, "", rt::Int);
  YX_FIELD(Score, "", rt::Int);
};

// Both tags relate the column uid of the other table to the user's id. Detail takes a single
// record and Scores a list.
struct BenchUser {
  YX_RECORD(BenchUser, kPkg);
  YX_FIELD(Id, "", rt::Int);
  YX_FIELD(Name, "", std::string);
  YX_FIELD(Detail, R"(orm:"with:uid=id")", rt::Ptr<BenchDetail>);
  YX_FIELD(Scores, R"(orm:"with:uid=id")", rt::Slice<BenchScore>);
};

constexpr int kRows = 10000;
// Half as many owners as rows gives each owner exactly two rows.
constexpr int kOwners = kRows / 2;
constexpr int kUsers = 1000;

// The rows are built on the first call and kept until the process ends, so later calls return the
// same result. The benchmarks call it before their timed loop.
const ydb::Result& ScoreRows() {
  static const ydb::Result* rows = [] {
    auto* out = new ydb::Result();
    for (std::int64_t i = 0; i < kRows; ++i) {
      ydb::Record row;
      row.Set("id", yvar::New(rt::Any(i)));
      // The uid wraps around at kOwners: rows 0 and 5,000 both get uid 0, and rows 1 and 5,001
      // both get uid 1.
      row.Set("uid", yvar::New(rt::Any(i % kOwners)));
      row.Set("score", yvar::New(rt::Any(i % 100)));
      out->Append(row);
    }
    return out;
  }();
  return *rows;
}

void BM_ScanListIntoListAttribute(benchmark::State& state) {
  const ydb::Result& rows = ScoreRows();
  for (auto _ : state) {
    // The users are made anew in each iteration, so their allocation and the setting of the ids
    // are part of the measured time.
    rt::Slice<BenchUser> users = rt::Slice<BenchUser>::Make(kOwners, kOwners);
    for (int i = 0; i < kOwners; ++i) users[i].Id = i;
    if (rows.ScanList(&users, "Scores", "uid:Id")) state.SkipWithError("bind");
    benchmark::DoNotOptimize(users);
  }
  // Items are counted in rows here and in BM_StructsTagSameRows, which makes the two rates
  // comparable.
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ScanListIntoListAttribute)->Unit(benchmark::kMillisecond);

void BM_StructsTagSameRows(benchmark::State& state) {
  const ydb::Result& rows = ScoreRows();
  for (auto _ : state) {
    rt::Slice<BenchScore> scores;
    // Turning the rows into a list of maps happens inside the loop and counts towards this figure.
    if (yconv::StructsTag(rt::Any(rows.List()), &scores, "orm")) state.SkipWithError("fill");
    benchmark::DoNotOptimize(scores);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_StructsTagSameRows)->Unit(benchmark::kMillisecond);

// The database together with the recorder that sees its statements, so that a benchmark can count
// what it caused.
struct Users {
  rt::Ptr<ydb::DB> db;
  std::shared_ptr<ysqltest::Recorder> rec;
};

// The database is set up once, on the first call, and shared by the benchmarks below. A failure in
// the setup aborts the program, as there would be nothing to measure.
const Users& UserDB() {
  static const Users* users = [] {
    auto rec = ydbtest::RegisterSqliteDriver();
    const std::string path = (std::filesystem::temp_directory_path() / "ydb_relations_bench.db").string();
    // A file left by an earlier run would make the CREATE TABLE statements fail.
    std::filesystem::remove(path);
    ydb::ConfigNode n{};
    n.Type = "sqlitetest";
    n.Name = path;
    ydb::SetConfigGroup("relations_bench", {n});
    auto [db, err] = ydb::NewByGroup("relations_bench");
    if (err) std::abort();
    auto exec = [&](const std::string& sql) {
      if (db->Exec(rt::Background(), sql).err) std::abort();
    };
    exec("CREATE TABLE bench_user(id INTEGER PRIMARY KEY, name TEXT)");
    exec("CREATE TABLE bench_detail(uid INTEGER PRIMARY KEY, address TEXT)");
    exec("CREATE TABLE bench_score(id INTEGER PRIMARY KEY, uid INTEGER, score INTEGER)");
    // One transaction spares SQLite a separate commit for each of the 4,000 inserts.
    exec("BEGIN");
    for (int i = 1; i <= kUsers; ++i) {
      const std::string id = std::to_string(i);
      exec("INSERT INTO bench_user VALUES(" + id + ",'user" + id + "')");
      exec("INSERT INTO bench_detail VALUES(" + id + ",'street " + id + "')");
      // User i gets the score ids 2i and 2i+1: user 1 has 2 and 3, user 2 has 4 and 5, so the
      // primary keys do not collide.
      exec("INSERT INTO bench_score VALUES(" + std::to_string(2 * i) + "," + id + ",1)");
      exec("INSERT INTO bench_score VALUES(" + std::to_string(2 * i + 1) + "," + id + ",2)");
    }
    exec("COMMIT");
    return new Users{db, rec};
  }();
  return *users;
}

// The statements per iteration, as a counter of the benchmark.
void CountStatements(benchmark::State& state, const Users& u) {
  std::size_t queries = 0;
  for (const ysqltest::Call& c : u.rec->Calls()) {
    queries += c.kind == "query" && !c.sql.starts_with("PRAGMA") && c.sql.find("bench_") != std::string::npos;
  }
  // The recorder holds the calls of all iterations, so the total is divided by their number.
  state.counters["statements"] = static_cast<double>(queries) / static_cast<double>(state.iterations());
  // Clearing the recorder keeps these calls out of the next benchmark's count.
  u.rec->Clear();
}

void BM_ScanUsersPlain(benchmark::State& state) {
  const Users& u = UserDB();
  // This drops what was recorded before the loop, such as the statements of the setup when this is
  // the first use of the database.
  u.rec->Clear();
  for (auto _ : state) {
    rt::Slice<BenchUser> users;
    if (u.db->GetCore()->Model({"bench_user"})->Scan(&users) || users.Len() != kUsers) state.SkipWithError("scan");
  }
  CountStatements(state, u);
}
BENCHMARK(BM_ScanUsersPlain)->Unit(benchmark::kMillisecond);

void BM_ScanUsersWithAll(benchmark::State& state) {
  const Users& u = UserDB();
  u.rec->Clear();
  for (auto _ : state) {
    rt::Slice<BenchUser> users;
    // Besides the number of users, the last user's two scores and the first user's detail are
    // checked, so a run that loaded no relations is reported as an error.
    if (u.db->GetCore()->Model({"bench_user"})->WithAll()->Scan(&users) || users.Len() != kUsers ||
        users[kUsers - 1].Scores.Len() != 2 || !users[0].Detail) {
      state.SkipWithError("scan");
    }
  }
  CountStatements(state, u);
}
BENCHMARK(BM_ScanUsersWithAll)->Unit(benchmark::kMillisecond);

void BM_ScanUsersEachOnItsOwn(benchmark::State& state) {
  const Users& u = UserDB();
  u.rec->Clear();
  for (auto _ : state) {
    rt::Slice<BenchUser> users;
    // This model serves only to load relations; the users themselves are read through a second
    // model without WithAll, which leaves their relations empty.
    rt::Ptr<ydb::Model> m = u.db->GetCore()->Model({"bench_user"})->WithAll();
    if (u.db->GetCore()->Model({"bench_user"})->Scan(&users)) state.SkipWithError("scan");
    for (BenchUser& user : users) {
      // Each user costs one statement for the detail and one for the scores: 1 + 1,000 * 2 = 2,001
      // in all.
      if (m->doWithScanStruct(&user)) state.SkipWithError("load");
    }
  }
  CountStatements(state, u);
}
BENCHMARK(BM_ScanUsersEachOnItsOwn)->Unit(benchmark::kMillisecond);

}  // namespace
