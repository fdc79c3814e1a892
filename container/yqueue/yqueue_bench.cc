// Values moved through a queue from producers to consumers, against a
// std::deque under a mutex with a condition variable for the takers (the
// plain unbounded baseline) and with a second one for bounded putters.
// Benchmark threads pair up: even ones push, odd ones pop, each as many
// values as the others; items per second count the values moved.

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>

#include "container/yqueue/yqueue.h"

namespace {

constexpr rt::Int kBoundedLimit = 1000;

class YQueue {
 public:
  explicit YQueue(rt::Int limit) : q_(yqueue::New(limit)) {}
  void Push(rt::Any v) { q_.Push(std::move(v)); }
  rt::Any Pop() { return q_.Pop(); }

 private:
  yqueue::Queue q_;
};

struct Unbounded : YQueue {
  Unbounded() : YQueue(0) {}
};
struct Bounded : YQueue {
  Bounded() : YQueue(kBoundedLimit) {}
};

// capacity 0: without bound.
template <std::size_t capacity>
class DequeQueue {
 public:
  void Push(rt::Any v) {
    std::unique_lock lock(mu_);
    if constexpr (capacity > 0) can_put_.wait(lock, [&] { return values_.size() < capacity; });
    values_.push_back(std::move(v));
    lock.unlock();
    can_take_.notify_one();
  }
  rt::Any Pop() {
    std::unique_lock lock(mu_);
    can_take_.wait(lock, [&] { return !values_.empty(); });
    rt::Any v = std::move(values_.front());
    values_.pop_front();
    lock.unlock();
    if constexpr (capacity > 0) can_put_.notify_one();
    return v;
  }

 private:
  std::mutex mu_;
  std::condition_variable can_take_;
  std::condition_variable can_put_;
  std::deque<rt::Any> values_;
};

using DequeUnbounded = DequeQueue<0>;
using DequeBounded = DequeQueue<kBoundedLimit>;

template <class Q>
void BM_Transfer(benchmark::State& state) {
  static Q* q;
  if (state.thread_index() == 0) q = new Q;
  const bool producer = state.thread_index() % 2 == 0;
  std::int64_t i = 0;
  for (auto _ : state) {
    if (producer) {
      q->Push(rt::Int(i++));
    } else {
      benchmark::DoNotOptimize(q->Pop());
    }
  }
  if (producer) state.SetItemsProcessed(state.iterations());
  if (state.thread_index() == 0) delete q;
}

BENCHMARK_TEMPLATE(BM_Transfer, Unbounded)->Threads(2)->Threads(8)->UseRealTime();
BENCHMARK_TEMPLATE(BM_Transfer, DequeUnbounded)->Threads(2)->Threads(8)->UseRealTime();
BENCHMARK_TEMPLATE(BM_Transfer, Bounded)->Threads(2)->Threads(8)->UseRealTime();
BENCHMARK_TEMPLATE(BM_Transfer, DequeBounded)->Threads(2)->Threads(8)->UseRealTime();

}  // namespace
