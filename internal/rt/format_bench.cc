// Sprintf against {fmt} on the same small mixed line. Read the result as the
// ratio Sprintf_Mixed / FmtLibBaseline_Mixed.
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

}  // namespace
