/*
 * Replaces the global operator new with one that bumps a process-wide atomic counter before
 * calling malloc, so a benchmark can report the difference between two readings.
 */
#include "internal/benchutil/benchutil.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::int64_t> allocations{0};

}  // namespace

void* operator new(std::size_t n) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which would look like exhaustion here, so a zero-size request asks
  // for one byte.
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace benchutil {

std::int64_t Allocations() { return allocations.load(std::memory_order_relaxed); }

void CountAllocations(benchmark::State& state, std::int64_t before) {
  state.counters["allocs"] =
      benchmark::Counter(static_cast<double>(Allocations() - before), benchmark::Counter::kAvgIterations);
}

}  // namespace benchutil
