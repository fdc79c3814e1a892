// A value taken from a pool and put back, against a vector under a mutex
// (pop_back and push_back). The pool is run without a time to live and with
// one, which reads the clock on every Put and Get; with several threads
// each takes and puts back a value of its own.

#include <benchmark/benchmark.h>

#include <chrono>
#include <mutex>
#include <vector>

#include "container/ypool/ypool.h"

namespace {

using namespace std::chrono_literals;

// Values put before the run: one per thread.
constexpr int kStored = 8;

class VectorPool {
 public:
  void Put(rt::Any v) {
    std::lock_guard lock(mu_);
    values_.push_back(std::move(v));
  }
  rt::Any Get() {
    std::lock_guard lock(mu_);
    if (values_.empty()) return rt::Any();
    rt::Any v = std::move(values_.back());
    values_.pop_back();
    return v;
  }

 private:
  std::mutex mu_;
  std::vector<rt::Any> values_;
};

template <std::chrono::nanoseconds::rep ttl>
class YPool {
 public:
  YPool() : pool_(ypool::New(std::chrono::nanoseconds(ttl))) {}
  ~YPool() { pool_.Close(); }
  void Put(rt::Any v) {
    if (rt::error err = pool_.Put(std::move(v))) std::abort();
  }
  rt::Any Get() { return pool_.Get().value; }

 private:
  ypool::Pool pool_;
};

using PoolForever = YPool<0>;
using PoolWithTTL = YPool<std::chrono::nanoseconds(1h).count()>;

template <class P>
void BM_GetPut(benchmark::State& state) {
  static P* pool;
  if (state.thread_index() == 0) {
    pool = new P;
    for (int i = 0; i < kStored; ++i) pool->Put(rt::Int(i));
  }
  for (auto _ : state) {
    rt::Any v = pool->Get();
    benchmark::DoNotOptimize(v);
    pool->Put(std::move(v));
  }
  state.SetItemsProcessed(state.iterations());
  if (state.thread_index() == 0) delete pool;
}

BENCHMARK_TEMPLATE(BM_GetPut, PoolForever)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK_TEMPLATE(BM_GetPut, PoolWithTTL)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK_TEMPLATE(BM_GetPut, VectorPool)->Threads(1)->Threads(4)->UseRealTime();

}  // namespace
