// StrSet Add and Contains of 10000 texts, against std::unordered_set as the
// baseline.
#include <string>
#include <unordered_set>
#include <vector>

#include <benchmark/benchmark.h>

#include "container/yset/yset.h"

namespace {

// Built on the first call and shared by all benchmarks, so each of them works on the same 10000
// distinct texts, such as name-7919 for i = 1.
const std::vector<std::string>& Keys() {
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> k;
    for (int i = 0; i < 10000; ++i) k.push_back("name-" + std::to_string(i * 7919));
    return k;
  }();
  return keys;
}

template <bool Safe>
void BM_StrSetAdd(benchmark::State& state) {
  for (auto _ : state) {
    // A new set for each iteration, so the time includes making it, growing it and destroying it.
    yset::StrSet s(Safe);
    for (const std::string& k : Keys()) s.Add(k);
    benchmark::DoNotOptimize(s);
  }
  // Counts keys, not passes, so the reported rate is per Add.
  state.SetItemsProcessed(state.iterations() * Keys().size());
}
BENCHMARK(BM_StrSetAdd<false>)->Name("StrSet/Add/unsafe");
BENCHMARK(BM_StrSetAdd<true>)->Name("StrSet/Add/safe");

void BM_StdSetAdd(benchmark::State& state) {
  for (auto _ : state) {
    // Not reserved in advance, so growth is part of the baseline too.
    std::unordered_set<std::string> s;
    for (const std::string& k : Keys()) s.insert(k);
    benchmark::DoNotOptimize(s);
  }
  state.SetItemsProcessed(state.iterations() * Keys().size());
}
BENCHMARK(BM_StdSetAdd)->Name("std::unordered_set/Add");

template <bool Safe>
void BM_StrSetContains(benchmark::State& state) {
  yset::StrSet s(Safe);
  // Filled before the timed loop, so only lookups are measured.
  for (const std::string& k : Keys()) s.Add(k);
  for (auto _ : state) {
    // Every key looked up is present, so this measures hits only. DoNotOptimize keeps the unused
    // result from being optimized away.
    for (const std::string& k : Keys()) benchmark::DoNotOptimize(s.Contains(k));
  }
  state.SetItemsProcessed(state.iterations() * Keys().size());
}
BENCHMARK(BM_StrSetContains<false>)->Name("StrSet/Contains/unsafe");
BENCHMARK(BM_StrSetContains<true>)->Name("StrSet/Contains/safe");

void BM_StdSetContains(benchmark::State& state) {
  // Filled outside the timed loop, as in the StrSet case.
  std::unordered_set<std::string> s(Keys().begin(), Keys().end());
  for (auto _ : state) {
    for (const std::string& k : Keys()) benchmark::DoNotOptimize(s.count(k));
  }
  state.SetItemsProcessed(state.iterations() * Keys().size());
}
BENCHMARK(BM_StdSetContains)->Name("std::unordered_set/Contains");

}  // namespace
