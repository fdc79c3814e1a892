// A cell's Add against std::atomic's fetch_add on one shared counter, from
// one thread and from eight.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>

#include "container/ytype/ytype.h"

namespace {

void BM_StdAtomicAdd(benchmark::State& state) {
  static std::atomic<std::int64_t> counter{0};
  for (auto _ : state) benchmark::DoNotOptimize(counter.fetch_add(1) + 1);
}
BENCHMARK(BM_StdAtomicAdd)->Threads(1)->Threads(8);

void BM_Int64Add(benchmark::State& state) {
  static ytype::Int64 counter;
  for (auto _ : state) benchmark::DoNotOptimize(counter.Add(1));
}
BENCHMARK(BM_Int64Add)->Threads(1)->Threads(8);

void BM_IntAdd(benchmark::State& state) {
  static ytype::Int counter;
  for (auto _ : state) benchmark::DoNotOptimize(counter.Add(1));
}
BENCHMARK(BM_IntAdd)->Threads(1)->Threads(8);

}  // namespace
