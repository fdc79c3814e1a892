// Allocation counts for benchmarks: a benchmark binary that links this
// library has its global operator new replaced by one that counts.
//
//   const std::int64_t before = benchutil::Allocations();
//   for (auto _ : state) { ... }
//   benchutil::CountAllocations(state, before);  // the "allocs" counter, per iteration
#pragma once

#include <cstdint>

namespace benchmark {
class State;
}  // namespace benchmark

namespace benchutil {

// The allocations made so far by the process.
std::int64_t Allocations();

// Sets the counter "allocs" of state to the allocations made since before,
// averaged over the iterations.
void CountAllocations(benchmark::State& state, std::int64_t before);

}  // namespace benchutil
