// Adding 10,000 small jobs to a pool and waiting until all have run,
// against running the same jobs in place. Read the results as ratios
// PoolAdd/<limit> / InlineBaseline: the cost of handing a job to a worker.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>

#include "os/yrpool/yrpool.h"

namespace {

constexpr std::int64_t kJobs = 10000;

// The job: a little arithmetic, then counted.
void Job(std::atomic<std::int64_t>& done) {
  std::uint64_t x = 88172645463325252ull;
  for (int i = 0; i < 16; ++i) x ^= x << 13, x ^= x >> 7, x ^= x << 17;
  benchmark::DoNotOptimize(x);
  if (done.fetch_add(1) + 1 == kJobs) done.notify_all();
}

void Wait(std::atomic<std::int64_t>& done) {
  for (std::int64_t seen = done.load(); seen != kJobs; seen = done.load()) done.wait(seen);
}

void InlineBaseline(benchmark::State& state) {
  for (auto _ : state) {
    std::atomic<std::int64_t> done{0};
    for (std::int64_t i = 0; i < kJobs; ++i) Job(done);
    Wait(done);
  }
  state.SetItemsProcessed(state.iterations() * kJobs);
}
BENCHMARK(InlineBaseline)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The argument is the pool's limit; -1 is none.
void PoolAdd(benchmark::State& state) {
  const yrpool::Pool pool = yrpool::New(state.range(0));
  const rt::Context ctx = rt::Background();
  for (auto _ : state) {
    std::atomic<std::int64_t> done{0};
    for (std::int64_t i = 0; i < kJobs; ++i) {
      if (pool.Add(ctx, [&done](const rt::Context&) { Job(done); })) state.SkipWithError("pool closed");
    }
    Wait(done);
  }
  pool.Close();
  state.SetItemsProcessed(state.iterations() * kJobs);
}
BENCHMARK(PoolAdd)->Arg(1)->Arg(4)->Arg(-1)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
