/*
 * Times the making of ids by the shared maker: trace ids on one and on eight threads, span ids on
 * one.
 */
#include <benchmark/benchmark.h>

#include "internal/tracing/tracing.h"

namespace {

void BM_NewTraceID(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(tracing::NewTraceID());
}
BENCHMARK(BM_NewTraceID)->Threads(1)->Threads(8)->UseRealTime();

void BM_NewSpanID(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(tracing::NewSpanID());
}
BENCHMARK(BM_NewSpanID)->Threads(1);

}  // namespace
