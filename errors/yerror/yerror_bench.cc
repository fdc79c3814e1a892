// The cost of making errors, against constructing a std::runtime_error with
// the same text (BM_Baseline_RuntimeError): read the ratio of the times.
// Making an error only records return addresses; BM_StackText shows what
// resolving them to names, files and lines costs, which creation never pays.
#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

#include "errors/yerror/yerror.h"

namespace {

const std::string kText = "open config file \"/etc/app/config.toml\" failed";

void BM_Baseline_RuntimeError(benchmark::State& state) {
  for (auto _ : state) {
    std::runtime_error e(kText);
    benchmark::DoNotOptimize(e);
  }
  state.SetLabel("baseline");
}
BENCHMARK(BM_Baseline_RuntimeError);

void BM_New(benchmark::State& state) {
  for (auto _ : state) {
    rt::error e = yerror::New(kText);
    benchmark::DoNotOptimize(e);
  }
}
BENCHMARK(BM_New);

void BM_Wrap(benchmark::State& state) {
  const rt::error cause = rt::NewError("permission denied");
  for (auto _ : state) {
    rt::error e = yerror::Wrap(cause, kText);
    benchmark::DoNotOptimize(e);
  }
}
BENCHMARK(BM_Wrap);

void BM_StackText(benchmark::State& state) {
  const rt::error e = yerror::New(kText);
  for (auto _ : state) {
    std::string s = yerror::Stack(e);
    benchmark::DoNotOptimize(s);
  }
  state.SetLabel("resolution, not paid at creation");
}
BENCHMARK(BM_StackText);

}  // namespace
