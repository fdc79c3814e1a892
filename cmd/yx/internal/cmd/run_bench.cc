// yx run's time from a save of main.go to the first answer of the rebuilt
// program, against go build of the same change alone plus the 1.5 s delay
// before a pass, measured in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "cmd/yx/internal/cmd/build_test_support.h"
#include "cmd/yx/internal/yxtest/process.h"
#include "cmd/yx/internal/yxtest/yxtest.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kDelaySeconds = 1.5;

std::string ServerText(int version) {
  std::string text = buildtest::Program("server");
  text.replace(text.find("VERSION"), 7, "v" + std::to_string(version));
  return text;
}

void BM_RunRestartAgainstGoBuild(benchmark::State& state) {
  yxtest::Sandbox box;
  buildtest::SetUpProject(box, "hello");
  const std::string addr = box.Root() + "/addr";
  box.env.push_back("SERVER_ADDR_FILE=" + addr);
  // The baseline builds the same program in a copy outside the watched folder.
  const std::string copy = box.Folder("copy");
  fs::copy(box.Work() + "/go.mod", copy + "/go.mod");
  int version = 0;
  box.Write("main.go", ServerText(version));
  yxtest::Running run(box, yxtest::Program(), {"run", "main.go"});
  auto answers = [&](int v) {
    const std::string want = "v" + std::to_string(v) + " ";
    for (;;) {
      if (yxtest::HttpGet(yxtest::Sandbox::Read(addr)).rfind(want, 0) == 0) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  };
  answers(version);
  double run_s = 0, build_s = 0;
  yxtest::Sandbox builder;
  builder.dir = copy;
  for (auto _ : state) {
    ++version;
    box.Write(copy + "/main.go", ServerText(version));
    const auto build_start = Clock::now();
    builder.Exec(yxtest::GoFolder() + "/go", {"build", "-o", "main", "main.go"});
    build_s += std::chrono::duration<double>(Clock::now() - build_start).count() + kDelaySeconds;

    const auto start = Clock::now();
    box.Write("main.go", ServerText(version));
    answers(version);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(seconds);
    run_s += seconds;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["run_s"] = run_s / n;
  state.counters["go_build_plus_delay_s"] = build_s / n;
  state.counters["ratio"] = run_s / build_s;  // 1: nothing beyond the build and the delay
}
BENCHMARK(BM_RunRestartAgainstGoBuild)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
