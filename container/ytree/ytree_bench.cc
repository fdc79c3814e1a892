// A B-tree of order 100 keyed by file paths, Set and Search, against
// std::map<std::string, rt::Any>.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include "container/ytree/ytree.h"

namespace {

std::vector<std::string> Paths(std::size_t n) {
  std::vector<std::string> out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    // The multiplier shares no factor with 10000 or 1000000, so k takes each value below n once,
    // in scattered order, and the paths are distinct. With n = 10000, i = 1 gives k = 5761 and
    // "/srv/app/resource/38/dir716/file5761.txt".
    const std::size_t k = i * 2654435761u % n;
    out.push_back("/srv/app/resource/" + std::to_string(k % 97) + "/dir" + std::to_string(k % 1009) + "/file" +
                  std::to_string(k) + ".txt");
  }
  return out;
}

// Both keys must hold std::string, since the results of As are dereferenced; the sign of compare
// gives the order.
int ComparePaths(const rt::Any& a, const rt::Any& b) {
  return a.As<std::string>()->compare(*b.As<std::string>());
}

void BM_BTreeSet(benchmark::State& state) {
  const std::vector<std::string> paths = Paths(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    // A fresh tree for each iteration, so that Set inserts n new keys instead of replacing values;
    // building and freeing the tree count in the time.
    rt::Ptr<ytree::BTree> t = ytree::NewBTree(100, ComparePaths);
    for (const std::string& p : paths) t->Set(rt::Any(p), rt::Any(1));
    benchmark::DoNotOptimize(t->Size());
  }
}
BENCHMARK(BM_BTreeSet)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_MapSet(benchmark::State& state) {
  const std::vector<std::string> paths = Paths(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    std::map<std::string, rt::Any> m;
    for (const std::string& p : paths) m[p] = rt::Any(1);
    benchmark::DoNotOptimize(m.size());
  }
}
BENCHMARK(BM_MapSet)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_BTreeSearch(benchmark::State& state) {
  const std::vector<std::string> paths = Paths(static_cast<std::size_t>(state.range(0)));
  rt::Ptr<ytree::BTree> t = ytree::NewBTree(100, ComparePaths);
  // The keys are boxed before the timed loop, so a lookup is not charged for building an Any from
  // a string.
  std::vector<rt::Any> keys;
  for (const std::string& p : paths) {
    t->Set(rt::Any(p), rt::Any(1));
    keys.push_back(rt::Any(p));
  }
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(t->Search(keys[i++ % keys.size()]).second);
}
BENCHMARK(BM_BTreeSearch)->Arg(10000)->Arg(1000000);

void BM_MapSearch(benchmark::State& state) {
  const std::vector<std::string> paths = Paths(static_cast<std::size_t>(state.range(0)));
  std::map<std::string, rt::Any> m;
  for (const std::string& p : paths) m[p] = rt::Any(1);
  std::size_t i = 0;
  // find, unlike operator[], adds no entry; the index wraps, so each lookup asks for a stored
  // path.
  for (auto _ : state) benchmark::DoNotOptimize(m.find(paths[i++ % paths.size()]) != m.end());
}
BENCHMARK(BM_MapSearch)->Arg(10000)->Arg(1000000);

}  // namespace

BENCHMARK_MAIN();
