// Lexing the Go sources of GOROOT/src/net/http (with its sub-packages),
// against Go's go/scanner over the same files timed inside the program of
// testdata/oracle. The counter go_ns is go/scanner's time for one pass over
// all files (the fastest of five runs); ratio_to_go is this lexer's time over
// it (below 1: faster); compare the minimum over repetitions:
//   golang_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=false
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "internal/golang/golang.h"

namespace {

namespace fs = std::filesystem;

constexpr int kGoPasses = 20;
constexpr int kGoRuns = 5;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Corpus {
  std::vector<fs::path> files;
  std::vector<std::string> sources;
  double go_ns_per_pass = 0;
};

// Finds the files, and times go/scanner over them; nothing when the Go tool
// chain or the source folder is missing.
const Corpus& LoadCorpus() {
  static const Corpus corpus = [] {
    Corpus c;
    // Beside the benchmark program, wherever it is run from.
    const fs::path work = fs::canonical("/proc/self/exe").parent_path() / "golang_bench_work";
    fs::create_directories(work);
    const std::string oracle_dir = std::string(YX_SOURCE_ROOT) + "/internal/golang/testdata/oracle";
    const std::string build = "cd '" + oracle_dir + "' && GO111MODULE=off GOFLAGS= GOCACHE='" + (work / "gocache").string() +
                              "' go build -o '" + (work / "oracle").string() + "' main.go && go env GOROOT >'" +
                              (work / "goroot").string() + "'";
    if (std::system(build.c_str()) != 0) return c;
    std::string goroot = ReadFile(work / "goroot");
    goroot.erase(goroot.find_last_not_of('\n') + 1);
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(fs::path(goroot) / "src/net/http")) {
      if (e.is_regular_file() && e.path().extension() == ".go") c.files.push_back(e.path());
    }
    std::sort(c.files.begin(), c.files.end());
    std::ofstream list(work / "files");
    for (const fs::path& p : c.files) {
      list << p.string() << '\n';
      c.sources.push_back(ReadFile(p));
    }
    list.close();
    const std::string run = "'" + (work / "oracle").string() + "' bench " + std::to_string(kGoPasses) + " <'" +
                            (work / "files").string() + "' >'" + (work / "go_ns").string() + "'";
    // The fastest of a few runs, as a busy machine only makes runs slower.
    for (int run_index = 0; run_index < kGoRuns; ++run_index) {
      if (std::system(run.c_str()) != 0) return Corpus{};
      const double ns = std::stod(ReadFile(work / "go_ns")) / kGoPasses;
      if (c.go_ns_per_pass == 0 || ns < c.go_ns_per_pass) c.go_ns_per_pass = ns;
    }
    return c;
  }();
  return corpus;
}

void BM_LexNetHttp(benchmark::State& state) {
  const Corpus& corpus = LoadCorpus();
  if (corpus.go_ns_per_pass == 0) {
    state.SkipWithError("the Go tool chain or GOROOT/src/net/http is missing");
    return;
  }
  std::size_t bytes = 0;
  for (const std::string& s : corpus.sources) bytes += s.size();
  std::size_t tokens = 0;
  for (auto _ : state) {
    for (const std::string& src : corpus.sources) {
      golang::Scanner scanner(src, golang::ScanMode::ScanComments);
      for (golang::ScannedToken t = scanner.Scan();; t = scanner.Scan()) {
        ++tokens;
        benchmark::DoNotOptimize(t);
        if (t.tok == golang::Token::Eof) break;
      }
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes * state.iterations()));
  state.counters["files"] = static_cast<double>(corpus.files.size());
  state.counters["tokens_per_pass"] = static_cast<double>(tokens / state.iterations());
  state.counters["go_ns"] = corpus.go_ns_per_pass;
  // Seconds of this lexer per pass over Go's seconds per pass.
  state.counters["ratio_to_go"] =
      benchmark::Counter(corpus.go_ns_per_pass * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LexNetHttp)->Unit(benchmark::kMillisecond);

}  // namespace
