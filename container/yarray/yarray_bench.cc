// StrArray Append and Search against std::vector<std::string>, and
// SortedArray Add against std::multiset; the arrays unsafe and safe.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "container/yarray/yarray.h"
#include "util/yconv/yconv.h"

namespace {

std::vector<std::string> Texts(std::size_t n) {
  std::vector<std::string> out;
  // 7919 shares no factor with 1000, so for n = 1000 the texts are item-0 to item-999, once each,
  // in scattered order: 0, 919, 838 and so on.
  for (std::size_t i = 0; i < n; ++i) out.push_back("item-" + std::to_string(i * 7919 % n));
  return out;
}

void BM_StrArrayAppend(benchmark::State& state) {
  const std::vector<std::string> texts = Texts(1000);
  for (auto _ : state) {
    // A fresh array in each iteration, so the timing covers construction, growth from empty and
    // destruction as well as the appends.
    yarray::StrArray a = yarray::NewStrArray(state.range(0) != 0);
    for (const std::string& s : texts) a.Append(s);
    benchmark::DoNotOptimize(a.Len());
  }
}
// Argument 0 runs the unsafe array, 1 the locking one.
BENCHMARK(BM_StrArrayAppend)->Arg(0)->Arg(1);

void BM_VectorAppend(benchmark::State& state) {
  const std::vector<std::string> texts = Texts(1000);
  for (auto _ : state) {
    std::vector<std::string> v;
    for (const std::string& s : texts) v.push_back(s);
    benchmark::DoNotOptimize(v.size());
  }
}
BENCHMARK(BM_VectorAppend);

void BM_StrArraySearch(benchmark::State& state) {
  const std::vector<std::string> texts = Texts(1000);
  yarray::StrArray a = yarray::NewStrArrayFrom(rt::Strings(texts), state.range(0) != 0);
  std::size_t i = 0;
  // Stepping through the texts in turn spreads the lookups over all positions, front to back,
  // instead of timing one fixed place.
  for (auto _ : state) benchmark::DoNotOptimize(a.Search(texts[i++ % texts.size()]));
}
BENCHMARK(BM_StrArraySearch)->Arg(0)->Arg(1);

void BM_VectorSearch(benchmark::State& state) {
  const std::vector<std::string> texts = Texts(1000);
  std::size_t i = 0;
  for (auto _ : state) {
    // The same rotation as BM_StrArraySearch; subtracting begin turns the iterator into an index.
    benchmark::DoNotOptimize(std::find(texts.begin(), texts.end(), texts[i++ % texts.size()]) - texts.begin());
  }
}
BENCHMARK(BM_VectorSearch);

int CompareInts(const rt::Any& a, const rt::Any& b) {
  const std::int64_t x = a.Get<rt::Int>(), y = b.Get<rt::Int>();
  // Comparing instead of subtracting keeps the sign right where x - y would overflow.
  return x < y ? -1 : (x > y ? 1 : 0);
}

void BM_SortedArrayAdd(benchmark::State& state) {
  const std::size_t n = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    yarray::SortedArray a = yarray::NewSortedArray(CompareInts);
    // For both sizes the values are distinct, so duplicates play no part; with n = 10000 they
    // start 0, 7919, 5838.
    for (std::size_t i = 0; i < n; ++i) a.Add({rt::Int(static_cast<std::int64_t>(i * 7919 % n))});
    benchmark::DoNotOptimize(a.Len());
  }
}
BENCHMARK(BM_SortedArrayAdd)->Arg(1000)->Arg(10000);

void BM_MultisetAdd(benchmark::State& state) {
  const std::size_t n = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    std::multiset<std::int64_t> s;
    // The same value sequence as BM_SortedArrayAdd, so both containers meet the same insertion
    // order.
    for (std::size_t i = 0; i < n; ++i) s.insert(static_cast<std::int64_t>(i * 7919 % n));
    benchmark::DoNotOptimize(s.size());
  }
}
BENCHMARK(BM_MultisetAdd)->Arg(1000)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();
