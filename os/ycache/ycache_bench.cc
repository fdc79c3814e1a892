// Get and Set of text keys against a std::unordered_map under a
// std::shared_mutex, from one and from eight threads.
#include <benchmark/benchmark.h>

#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "os/ycache/memory_state.h"
#include "os/ycache/ycache.h"

namespace {

// glibc's locks skip their atomic operations while the process has never
// had a second thread; the framework always has several.
[[maybe_unused]] const bool kMultiThreaded = [] {
  std::thread([] {}).join();
  return true;
}();

constexpr int kKeys = 10000;

// Built on the first call and never freed. Building the keys ahead keeps string work out of the
// timed loops.
const std::vector<rt::Any>& AnyKeys() {
  static const auto* keys = [] {
    auto* v = new std::vector<rt::Any>;
    for (int i = 0; i < kKeys; ++i) v->emplace_back("key:" + std::to_string(i));
    return v;
  }();
  return *keys;
}

// The same texts in the same order as AnyKeys, so both sides look up equal keys.
const std::vector<std::string>& TextKeys() {
  static const auto* keys = [] {
    auto* v = new std::vector<std::string>;
    for (int i = 0; i < kKeys; ++i) v->push_back("key:" + std::to_string(i));
    return v;
  }();
  return *keys;
}

const rt::Context& Ctx() {
  static const rt::Context ctx = rt::Background();
  return ctx;
}

// One cache for all threads of a run, filled before it starts.
ycache::Cache& SharedCache() {
  // The first thread to arrive fills the cache while the others block on the static's
  // initialization; the benchmarks call this ahead of their loops, so filling is not timed.
  static ycache::Cache* cache = [] {
    // Constructed directly rather than through New, so no timer sweep competes with the measured
    // threads.
    auto* c = new ycache::Cache(ycache::NewAdapterMemory());
    for (const rt::Any& key : AnyKeys()) {
      if (c->Set(Ctx(), key, 1, 0)) std::abort();
    }
    return c;
  }();
  return *cache;
}

struct Baseline {
  std::shared_mutex mu;
  std::unordered_map<std::string, rt::Any> items;
};

Baseline& SharedBaseline() {
  static Baseline* b = [] {
    auto* base = new Baseline;
    for (const std::string& key : TextKeys()) base->items[key] = 1;
    return base;
  }();
  return *b;
}

void BM_CacheGet(benchmark::State& state) {
  ycache::Cache& c = SharedCache();
  const auto& keys = AnyKeys();
  // Staggers the threads so they do not walk the keys in step: thread 1 starts at key 997, thread
  // 14 at 13958 % 10000 = 3958.
  std::size_t i = state.thread_index() * 997;
  for (auto _ : state) {
    auto r = c.Get(Ctx(), keys[i++ % kKeys]);
    benchmark::DoNotOptimize(r);
  }
}
// Wall-clock time is reported because time spent blocked on a lock would not show up as CPU time.
BENCHMARK(BM_CacheGet)->Threads(1)->Threads(4)->Threads(8)->Threads(15)->UseRealTime();

void BM_BaselineGet(benchmark::State& state) {
  Baseline& b = SharedBaseline();
  const auto& keys = TextKeys();
  std::size_t i = state.thread_index() * 997;
  for (auto _ : state) {
    rt::Any v;
    {
      // The value is copied out under the lock, since the reference into the map is only protected
      // while it is held.
      std::shared_lock lock(b.mu);
      auto it = b.items.find(keys[i++ % kKeys]);
      if (it != b.items.end()) v = it->second;
    }
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_BaselineGet)->Threads(1)->Threads(4)->Threads(8)->Threads(15)->UseRealTime();

void BM_CacheSet(benchmark::State& state) {
  ycache::Cache& c = SharedCache();
  const auto& keys = AnyKeys();
  std::size_t i = state.thread_index() * 997;
  for (auto _ : state) {
    // Every key is already present from the fill, so this measures overwriting, not growth of the
    // table.
    if (c.Set(Ctx(), keys[i++ % kKeys], 2, 0)) state.SkipWithError("set");
  }
}
BENCHMARK(BM_CacheSet)->Threads(1)->Threads(4)->Threads(8)->Threads(15)->UseRealTime();

void BM_BaselineSet(benchmark::State& state) {
  Baseline& b = SharedBaseline();
  const auto& keys = TextKeys();
  std::size_t i = state.thread_index() * 997;
  for (auto _ : state) {
    std::unique_lock lock(b.mu);
    b.items[keys[i++ % kKeys]] = 2;
  }
}
BENCHMARK(BM_BaselineSet)->Threads(1)->Threads(4)->Threads(8)->Threads(15)->UseRealTime();

}  // namespace

// The sweep that deletes 1M items whose expiry falls in one second, against
// erasing as many keys from a std::unordered_map.
constexpr int kSweepItems = 1000000;

void BM_SweepOfExpiredSecond(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    rt::Ptr<ycache::AdapterMemory> adapter = ycache::NewAdapterMemory();
    ycache::detail::MemoryState& memory = ycache::detail::Access::State(*adapter);
    // All expiring in the middle of one second, a minute ahead.
    const std::int64_t now = ycache::detail::NowMilli();
    // With now = 12345678 this gives 12345000 + 60500 = 12405500, which SecondOf files under
    // 12406000.
    const std::int64_t expiry = now / 1000 * 1000 + 60500;
    for (int i = 0; i < kSweepItems; ++i) {
      // Recomputed per item because the clock moves during the fill; the half second on either
      // side absorbs small drift. The fill must end before expiry, as a ttl of 0 means never.
      const ytime::Duration ttl = (expiry - ycache::detail::NowMilli()) * ytime::Millisecond;
      if (adapter->Set(Ctx(), rt::Any(rt::Int(i)), 1, ttl)) std::abort();
    }
    // Continuing the example, 12407500 rounds down to 12407000, past the filed second 12406000, so
    // Expire visits it.
    const std::int64_t later = expiry + 2000;
    memory.Sweep(now);  // files the events
    state.ResumeTiming();
    // One second holds all the items, so ExpireSecond takes its single-pass branch instead of
    // deleting key by key.
    memory.Sweep(later);
    const bool left = memory.items.Len() != 0;
    state.PauseTiming();
    // The memory reference points into the adapter's state, so left has to be read before this.
    adapter = nullptr;  // dropped untimed
    // Restarted even on the failure path, since the timer must be running when the loop ends or
    // pauses again.
    state.ResumeTiming();
    if (left) {
      state.SkipWithError("items left after the sweep");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * kSweepItems);
}
BENCHMARK(BM_SweepOfExpiredSecond)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BaselineEraseKeys(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    std::unordered_map<std::int64_t, int> map;
    for (int i = 0; i < kSweepItems; ++i) map.emplace(i, 1);
    state.ResumeTiming();
    // Erases one by one in insertion order, without a lock; the bucket array survives until the
    // untimed swap.
    for (int i = 0; i < kSweepItems; ++i) map.erase(i);
    benchmark::DoNotOptimize(map);
    state.PauseTiming();
    std::unordered_map<std::int64_t, int>().swap(map);  // dropped untimed
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kSweepItems);
}
BENCHMARK(BM_BaselineEraseKeys)->Unit(benchmark::kMillisecond)->Iterations(3);
