// `yx gen pbentity` over a SQLite file of 500 tables against the floor of
// the same output: writing the same 500 proto texts with yfile::PutContents
// alone. Both write into one project, after a first run, as a developer's
// reruns do. Report the counter "ratio".
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "cmd/yx/internal/cmd/gen_pbentity_test_support.h"
#include "cmd/yx/internal/yxtest/yxtest.h"
#include "os/yfile/yfile.h"

namespace {

constexpr int kTables = 500;

std::string Schema() {
  std::string sql = "BEGIN;\n";
  for (int i = 0; i < kTables; ++i) {
    sql += "CREATE TABLE app_table_" + std::to_string(i) +
           " (id INTEGER PRIMARY KEY, name VARCHAR(45) NOT NULL, email VARCHAR(100), score DOUBLE,"
           " amount DECIMAL(10,2), payload BLOB, active BOOLEAN, created_at DATETIME, updated_at TIMESTAMP,"
           " note TEXT);\n";
  }
  return sql + "COMMIT;\n";
}

struct Project {
  yxtest::Sandbox box;
  std::vector<std::pair<std::string, std::string>> files;  // path and text of every proto file
  bool ready = false;

  Project() {
    box.dir = box.Work();
    box.Write("go.mod", "module demo\n");
    genpbentitytest::MakeSqlite(box.Work() + "/bench.db", Schema());
    if (box.Yx({"gen", "pbentity", "-l", "sqlite:./bench.db"}).status != 0) return;
    for (const auto& e : std::filesystem::directory_iterator(box.Work() + "/manifest/protobuf/pbentity")) {
      files.emplace_back(e.path().string(), yxtest::Sandbox::Read(e.path().string()));
    }
    ready = files.size() == static_cast<std::size_t>(kTables);
  }
};

Project& Shared() {
  static Project* project = new Project();
  return *project;
}

// Each iteration writes the floor and then runs `yx gen pbentity`, so that
// both meet the same load of a shared machine; the counters give each
// one's mean time and the ratio of the sums.
void BM_GenPbEntityAgainstPutContents(benchmark::State& state) {
  Project& p = Shared();
  if (!p.ready) return state.SkipWithError("the first run of yx gen pbentity failed");
  using Clock = std::chrono::steady_clock;
  Clock::duration floor{}, yx{};
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    for (const auto& [path, text] : p.files) {
      if (yfile::PutContents(path, text)) return state.SkipWithError("writing a proto file failed");
    }
    const Clock::time_point middle = Clock::now();
    if (p.box.Yx({"gen", "pbentity", "-l", "sqlite:./bench.db"}).status != 0) {
      return state.SkipWithError("yx gen pbentity failed");
    }
    floor += middle - start;
    yx += Clock::now() - middle;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["floor_ms"] = std::chrono::duration<double, std::milli>(floor).count() / n;
  state.counters["yx_ms"] = std::chrono::duration<double, std::milli>(yx).count() / n;
  state.counters["ratio"] = std::chrono::duration<double>(yx).count() / std::chrono::duration<double>(floor).count();
}
BENCHMARK(BM_GenPbEntityAgainstPutContents)->Unit(benchmark::kMillisecond)->Iterations(8);

}  // namespace
