// StrAnyMap Set, Get and Remove, unsafe and safe, against
// std::unordered_map (under a std::shared_mutex for the safe form), over
// 10^6 keys. The safe reads also run on 8 threads, alone and with one write
// in twenty.

#include <benchmark/benchmark.h>

#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "container/ymap/ymap.h"

namespace {

constexpr std::size_t kKeys = 1'000'000;

// The keys are built on the first call and kept until the process ends, so later runs pay nothing
// for them. Distinct multiples of 7919 keep the keys distinct: index 2 gives "key.15838".
const std::vector<std::string>& Keys() {
  static const auto* keys = [] {
    auto* k = new std::vector<std::string>();
    k->reserve(kKeys);
    for (std::size_t i = 0; i < kKeys; ++i) k->push_back("key." + std::to_string(i * 7919));
    return k;
  }();
  return *keys;
}

// The baseline: a standard map, locked when Safe.
template <bool Safe>
class StdMap {
 public:
  void Set(const std::string& k, rt::Any v) {
    if constexpr (Safe) {
      std::unique_lock lock(mu_);
      data_[k] = std::move(v);
    } else {
      data_[k] = std::move(v);
    }
  }
  void Remove(const std::string& k) {
    if constexpr (Safe) {
      std::unique_lock lock(mu_);
      data_.erase(k);
    } else {
      data_.erase(k);
    }
  }
  rt::Any Get(const std::string& k) const {
    // Both branches share this lookup. It returns a copy of the value, made while the shared lock
    // is still held, so a later write cannot change what the caller got.
    auto find = [&] {
      auto it = data_.find(k);
      return it == data_.end() ? rt::Any() : it->second;
    };
    if constexpr (Safe) {
      std::shared_lock lock(mu_);
      return find();
    } else {
      return find();
    }
  }

 private:
  mutable std::shared_mutex mu_;
  std::unordered_map<std::string, rt::Any> data_;
};

template <class M>
M Make(bool safe) {
  // StrAnyMap chooses locking at run time, while StdMap has the choice in its type; safe therefore
  // has no effect in the second branch.
  if constexpr (std::is_same_v<M, ymap::StrAnyMap>) {
    return ymap::StrAnyMap(safe);
  } else {
    return M();
  }
}

template <class M, bool Safe>
void BM_Set(benchmark::State& state) {
  const auto& keys = Keys();
  for (auto _ : state) {
    // Every iteration fills a new map from empty, and the map is destroyed inside the loop body,
    // so its destruction is timed too.
    M m = Make<M>(Safe);
    for (const std::string& k : keys) m.Set(k, rt::Any(1));
    benchmark::DoNotOptimize(m);
  }
  // Counting keys rather than iterations makes the reported rate one per Set.
  state.SetItemsProcessed(state.iterations() * keys.size());
}

template <class M, bool Safe>
void BM_Remove(benchmark::State& state) {
  const auto& keys = Keys();
  for (auto _ : state) {
    // Filling is kept out of the measured time; the removals and the end of the emptied map are in
    // it.
    state.PauseTiming();
    M m = Make<M>(Safe);
    for (const std::string& k : keys) m.Set(k, rt::Any(1));
    state.ResumeTiming();
    for (const std::string& k : keys) m.Remove(k);
    benchmark::DoNotOptimize(m);
  }
  state.SetItemsProcessed(state.iterations() * keys.size());
}

// One filled map per map type, shared by the threads of a run.
template <class M, bool Safe>
M* Filled() {
  // The static's initialisation lets one thread fill the map while the others wait for it. The map
  // is left allocated, so no thread can outlive it.
  static M* m = [] {
    auto* made = new M(Make<M>(Safe));
    for (const std::string& k : Keys()) made->Set(k, rt::Any(1));
    return made;
  }();
  return m;
}

// Reads with one write in every twenty operations.
template <class M>
void BM_MostlyReads(benchmark::State& state) {
  M* m = Filled<M, true>();
  const auto& keys = Keys();
  // Threads start 7919 keys apart; the eighth starts at 55433, still inside the key list.
  std::size_t i = state.thread_index() * 7919;
  unsigned op = 0;
  for (auto _ : state) {
    if (++op % 20 == 0) {
      // Overwrites a key that is present, so the map, which the safe BM_Get runs also use, keeps
      // its size.
      m->Set(keys[i], rt::Any(2));
    } else {
      benchmark::DoNotOptimize(m->Get(keys[i]));
    }
    if (++i == keys.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}

template <class M, bool Safe>
void BM_Get(benchmark::State& state) {
  M* m = Filled<M, Safe>();
  const auto& keys = Keys();
  // Starts lie just 7 keys apart, the eighth thread at 49, so the threads read nearly the same
  // stretch of keys.
  std::size_t i = state.thread_index() * 7;
  for (auto _ : state) {
    benchmark::DoNotOptimize(m->Get(keys[i]));
    if (++i == keys.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}

// An iteration of Set or Remove covers a million keys, hence milliseconds; one of Get is a single
// lookup.
BENCHMARK(BM_Set<ymap::StrAnyMap, false>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Set<StdMap<false>, false>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Set<ymap::StrAnyMap, true>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Set<StdMap<true>, true>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Get<ymap::StrAnyMap, false>);
BENCHMARK(BM_Get<StdMap<false>, false>);
BENCHMARK(BM_Get<ymap::StrAnyMap, true>)->Threads(1)->Threads(8);
BENCHMARK(BM_Get<StdMap<true>, true>)->Threads(1)->Threads(8);
BENCHMARK(BM_Remove<ymap::StrAnyMap, false>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Remove<StdMap<false>, false>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Remove<ymap::StrAnyMap, true>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Remove<StdMap<true>, true>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MostlyReads<ymap::StrAnyMap>)->Threads(8);
BENCHMARK(BM_MostlyReads<StdMap<true>>)->Threads(8);

}  // namespace
