// `yx init` of the single template into a fresh folder against `cp -r` of
// the same template tree, both run as processes through the shell in the
// same run.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// Runs command in a fresh folder, made and removed outside the timing.
void RunInFreshFolder(benchmark::State& state, const std::string& command) {
  std::string root = (fs::temp_directory_path() / "yx_init_bench_XXXXXX").string();
  if (::mkdtemp(root.data()) == nullptr) {
    state.SkipWithError("no temporary folder");
    return;
  }
  for (auto _ : state) {
    if (std::system(("cd " + root + " && " + command + " >/dev/null").c_str()) != 0) {
      state.SkipWithError(command.c_str());
      break;
    }
    state.PauseTiming();
    fs::remove_all(fs::path(root) / "demo");
    state.ResumeTiming();
  }
  fs::remove_all(root);
}

void BM_YxInit(benchmark::State& state) { RunInFreshFolder(state, std::string(YX_PROGRAM) + " init demo"); }
void BM_CpTemplateTree(benchmark::State& state) {
  RunInFreshFolder(state, "cp -r " YX_SOURCE_ROOT "/cmd/yx/internal/packed/template-single demo");
}
BENCHMARK(BM_YxInit)->UseRealTime();
BENCHMARK(BM_CpTemplateTree)->UseRealTime();

}  // namespace
