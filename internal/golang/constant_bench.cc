// Parsing and evaluating the constants of the standard library against
// the listing they need, `go list -e -json -deps std`, in the same run.
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "internal/golang/constant.h"
#include "internal/rt/context.h"
#include "os/yproc/yproc.h"

namespace {

// Runs the go command in dir and returns its standard output, or an empty text on failure.
// GOPROXY=off keeps module downloads out of the run.
std::string RunGo(const rt::Strings& args, const std::string& dir) {
  auto out = std::make_shared<std::string>();
  yproc::ProcessPtr p = yproc::NewProcess(yproc::SearchBinary("go"), args, {"GOPROXY=off"});
  p->Dir = dir;
  p->Stdout = yproc::Stream::Buffer(out);
  p->Stderr = yproc::Stream::Buffer(std::make_shared<std::string>());
  if (rt::error err = p->Run(rt::Background())) return "";
  return *out;
}

// Asked for once and kept in the static. go env ends its output with a newline, which has to go
// before "/src" is appended.
const std::string& GoRootSrc() {
  static const std::string src = [] {
    std::string root = RunGo({"env", "GOROOT"}, ".");
    while (!root.empty() && root.back() == '\n') root.pop_back();
    return root + "/src";
  }();
  return src;
}

// Listed once and shared, which keeps the listing outside the timed loop. The error is dropped
// here; the benchmark checks for an empty graph instead.
const std::vector<golang::GoPackage>& StdGraph() {
  static const std::vector<golang::GoPackage> graph = [] {
    auto [g, err] = golang::ListPackages(GoRootSrc(), {"std"});
    return g;
  }();
  return graph;
}

void BM_GoListDepsStd(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(RunGo({"list", "-e", "-json", "-deps", "std"}, GoRootSrc()));
}
BENCHMARK(BM_GoListDepsStd)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ParseAndEvaluateStd(benchmark::State& state) {
  const std::vector<golang::GoPackage>& graph = StdGraph();
  if (graph.empty()) {
    state.SkipWithError("go list std failed");
    return;
  }
  // Counted before timing starts, as the base of the lines/s figure; cgo files are not included.
  std::size_t lines = 0;
  for (const golang::GoPackage& p : graph) {
    for (const std::string& f : p.GoFiles) {
      std::ifstream in(p.Dir + "/" + f);
      for (std::string line; std::getline(in, line);) ++lines;
    }
  }
  std::size_t constants = 0;
  for (auto _ : state) {
    // A new evaluator for each iteration: it remembers parsed files and results, so a reused one
    // would measure mere lookups after the first round.
    golang::ConstEvaluator ev;
    for (const golang::GoPackage& p : graph) ev.AddPackage(p);
    // Reset so that the counter reports one pass, not the sum of the iterations.
    constants = 0;
    for (const golang::GoPackage& p : graph) {
      auto [pkg, err] = ev.ExportedConstants(p.ImportPath);
      constants += pkg.constants.size();
    }
  }
  // The line count is multiplied by the iterations and divided by the time: 1000 lines, 5
  // iterations and 2 seconds give 2500 lines/s.
  state.counters["lines/s"] = benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["constants"] = static_cast<double>(constants);
}
BENCHMARK(BM_ParseAndEvaluateStd)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
