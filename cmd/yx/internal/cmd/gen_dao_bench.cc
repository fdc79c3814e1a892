// `yx gen dao` over 500 SQLite tables of 20 mixed columns, against the floor
// of the same work (gen_dao_bench_floor.sh): one catalogue query, four Go
// files per table written by a script and one goimports process over them.
// Report the counters "ratio" (a fresh run against the floor), "rerun_ms"
// (a second run over unchanged files) and "format_ms" (one goimports
// process over the generated files, the formatter's share of a run).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "cmd/yx/internal/yxtest/yxtest.h"

namespace {

constexpr int kTables = 500;
constexpr const char* kColumns =
    "id INTEGER PRIMARY KEY, name VARCHAR(45) NOT NULL, price DECIMAL(10,2), created_at DATETIME, note TEXT, "
    "data BLOB, small SMALLINT, big BIGINT, ratio REAL, flag BOOLEAN, code CHAR(1), day DATE, stamp TIMESTAMP, "
    "amount DOUBLE, count INT, title VARCHAR(255), total NUMERIC, tiny TINYINT, score FLOAT, doc JSON";

struct Project {
  yxtest::Sandbox box;
  bool ready = true;

  Project() {
    ready = box.Link("sqlite3");
    // The floor script's shell tools.
    box.path.push_back("/usr/bin");
    box.path.push_back("/bin");
    box.Write("go.mod", "module demo\n\ngo 1.19\n");
    box.UseStub();
    std::string sql = "BEGIN;";
    for (int i = 0; i < kTables; ++i) sql += "CREATE TABLE table_" + std::to_string(i) + " (" + kColumns + ");";
    sql += "COMMIT;";
    ready = ready && box.Exec(box.Root() + "/bin/sqlite3", {"test.db"}, sql).status == 0;
  }

  bool Gen() const { return box.Yx({"gen", "dao", "-l", "sqlite:./test.db"}).status == 0; }
  void Clean() const {
    std::filesystem::remove_all(box.Work() + "/internal");
    std::filesystem::create_directories(box.Work() + "/internal");
  }
};

Project& Shared() {
  static Project* project = new Project();
  return *project;
}

// Each iteration runs the floor, a fresh `yx gen dao`, a rerun and a lone
// goimports over the result, so that all meet the same load of a shared
// machine; the counters give mean times and the ratio of the sums.
void BM_GenDaoAgainstFloor(benchmark::State& state) {
  Project& p = Shared();
  if (!p.ready) return state.SkipWithError("sqlite3 is needed");
  const std::string script = YX_SOURCE_ROOT "/cmd/yx/internal/cmd/gen_dao_bench_floor.sh";
  using Clock = std::chrono::steady_clock;
  Clock::duration floor{}, yx{}, rerun{}, format{};
  for (auto _ : state) {
    p.Clean();
    const Clock::time_point start = Clock::now();
    if (p.box.Exec("/bin/sh", {script, "test.db", p.box.Root() + "/floor"}).status != 0) {
      return state.SkipWithError("the floor script failed");
    }
    const Clock::time_point fresh = Clock::now();
    if (!p.Gen()) return state.SkipWithError("yx gen dao failed");
    const Clock::time_point second = Clock::now();
    if (!p.Gen()) return state.SkipWithError("yx gen dao failed on a rerun");
    const Clock::time_point formatter = Clock::now();
    if (p.box.Shell("goimports -l internal").status != 0) {
      return state.SkipWithError("goimports failed");
    }
    floor += fresh - start;
    yx += second - fresh;
    rerun += formatter - second;
    format += Clock::now() - formatter;
  }
  const double n = static_cast<double>(state.iterations());
  auto ms = [n](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count() / n; };
  state.counters["floor_ms"] = ms(floor);
  state.counters["yx_ms"] = ms(yx);
  state.counters["rerun_ms"] = ms(rerun);
  state.counters["format_ms"] = ms(format);
  state.counters["ratio"] = std::chrono::duration<double>(yx).count() / std::chrono::duration<double>(floor).count();
}
BENCHMARK(BM_GenDaoAgainstFloor)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
