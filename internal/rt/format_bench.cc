// Sprintf against {fmt} on the same lines. Read each result as the ratio
// Sprintf_X / FmtLibBaseline_X: Mixed is a short line, Line a log line
// longer than std::string keeps in place, with a float that has no short
// exact decimal.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <string>

#include "internal/rt/format.h"

namespace {

void FmtLibBaseline_Mixed(benchmark::State& state) {
  for (auto _ : state) {
    std::string s = fmt::format("{} {} {}", 42, "text", 3.5);
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(FmtLibBaseline_Mixed);

void Sprintf_Mixed(benchmark::State& state) {
  for (auto _ : state) {
    std::string s = rt::Sprintf("%d %s %v", 42, "text", 3.5);
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(Sprintf_Mixed);

void FmtLibBaseline_Line(benchmark::State& state) {
  const std::string path = "/api/v1/users";
  for (auto _ : state) {
    std::string s = fmt::format("{}:{}: {} {} status={} elapsed={}", "server.go", 120, "request done", path, 200, 0.0125);
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(FmtLibBaseline_Line);

void Sprintf_Line(benchmark::State& state) {
  const std::string path = "/api/v1/users";
  for (auto _ : state) {
    std::string s = rt::Sprintf("%s:%d: %s %s status=%d elapsed=%v", "server.go", 120, "request done", path, 200, 0.0125);
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(Sprintf_Line);

}  // namespace
