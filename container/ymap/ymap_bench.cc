// StrAnyMap Set and Get, unsafe and safe, against std::unordered_map (under
// a std::shared_mutex for the safe form), over 10^6 keys. The safe read
// benchmark also runs on 8 threads.

#include <benchmark/benchmark.h>

#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "container/ymap/ymap.h"

namespace {

constexpr std::size_t kKeys = 1'000'000;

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
  rt::Any Get(const std::string& k) const {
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
    M m = Make<M>(Safe);
    for (const std::string& k : keys) m.Set(k, rt::Any(1));
    benchmark::DoNotOptimize(m);
  }
  state.SetItemsProcessed(state.iterations() * keys.size());
}

template <class M, bool Safe>
void BM_Get(benchmark::State& state) {
  static M* m = [] {
    auto* made = new M(Make<M>(Safe));
    for (const std::string& k : Keys()) made->Set(k, rt::Any(1));
    return made;
  }();
  const auto& keys = Keys();
  std::size_t i = state.thread_index() * 7;
  for (auto _ : state) {
    benchmark::DoNotOptimize(m->Get(keys[i]));
    if (++i == keys.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_Set<ymap::StrAnyMap, false>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Set<StdMap<false>, false>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Set<ymap::StrAnyMap, true>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Set<StdMap<true>, true>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Get<ymap::StrAnyMap, false>);
BENCHMARK(BM_Get<StdMap<false>, false>);
BENCHMARK(BM_Get<ymap::StrAnyMap, true>)->Threads(1)->Threads(8);
BENCHMARK(BM_Get<StdMap<true>, true>)->Threads(1)->Threads(8);

}  // namespace
