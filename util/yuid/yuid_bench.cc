// Ids per second from 1 and 8 threads; the 6 random bytes of an id, drawn
// alone with yrand::B, are the part of the cost that comes from the random
// queue.

#include <benchmark/benchmark.h>

#include "util/yrand/yrand.h"
#include "util/yuid/yuid.h"

namespace {

void BM_S(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(yuid::S());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_S)->Threads(1)->Threads(8)->UseRealTime();

void BM_RandomPartAlone(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(yrand::B(6));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RandomPartAlone)->Threads(1)->Threads(8)->UseRealTime();

}  // namespace
