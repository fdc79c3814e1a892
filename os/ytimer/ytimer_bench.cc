// Adding 10,000 one-run jobs due 1ms later and waiting until all have run,
// on a timer against two baselines: a thread per job, and one scheduler
// thread over a std::priority_queue and a condition variable that runs its
// jobs in place. Read the results as ratios: TimerOnce / ThreadPerJobBaseline
// and TimerOnce / PriorityQueueBaseline. The timer starts every run on a
// task of its own, which the priority-queue scheduler does not;
// TasksBaseline is that part alone.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <queue>
#include <thread>
#include <vector>

#include "internal/rt/task.h"
#include "os/ytimer/ytimer.h"

namespace {

using namespace std::chrono_literals;

constexpr std::int64_t kJobs = 10000;

// Counts finished jobs; Wait returns when all kJobs have finished.
class Done {
 public:
  void One() {
    if (count_.fetch_add(1) + 1 == kJobs) count_.notify_all();
  }
  void Wait() {
    for (std::int64_t seen = count_.load(); seen != kJobs; seen = count_.load()) count_.wait(seen);
  }

 private:
  std::atomic<std::int64_t> count_{0};
};

void TimerOnce(benchmark::State& state) {
  const ytimer::Timer timer = ytimer::New({.Interval = ytime::Millisecond});
  const rt::Context ctx = rt::Background();
  for (auto _ : state) {
    Done done;
    for (std::int64_t i = 0; i < kJobs; ++i) timer.AddOnce(ctx, ytime::Millisecond, [&done](const rt::Context&) { done.One(); });
    done.Wait();
  }
  timer.Close();
  state.SetItemsProcessed(state.iterations() * kJobs);
}
BENCHMARK(TimerOnce)->Unit(benchmark::kMillisecond)->UseRealTime();

void ThreadPerJobBaseline(benchmark::State& state) {
  for (auto _ : state) {
    Done done;
    std::vector<std::thread> threads;
    threads.reserve(kJobs);
    for (std::int64_t i = 0; i < kJobs; ++i) {
      threads.emplace_back([&done] {
        std::this_thread::sleep_for(1ms);
        done.One();
      });
    }
    done.Wait();
    for (std::thread& t : threads) t.join();
  }
  state.SetItemsProcessed(state.iterations() * kJobs);
}
BENCHMARK(ThreadPerJobBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();

// One thread running each job in place once its time has come.
class PriorityQueueScheduler {
 public:
  PriorityQueueScheduler() : thread_([this] { Loop(); }) {}
  ~PriorityQueueScheduler() {
    {
      std::lock_guard lock(mu_);
      stop_ = true;
    }
    cv_.notify_one();
    thread_.join();
  }
  void Add(std::chrono::nanoseconds delay, std::function<void()> job) {
    {
      std::lock_guard lock(mu_);
      queue_.push({std::chrono::steady_clock::now() + delay, std::move(job)});
    }
    cv_.notify_one();
  }

 private:
  struct Item {
    std::chrono::steady_clock::time_point due;
    std::function<void()> job;
    bool operator<(const Item& o) const { return due > o.due; }
  };
  void Loop() {
    std::unique_lock lock(mu_);
    while (!stop_) {
      if (queue_.empty()) {
        cv_.wait(lock);
        continue;
      }
      if (cv_.wait_until(lock, queue_.top().due) == std::cv_status::no_timeout) continue;
      std::function<void()> job = queue_.top().job;
      queue_.pop();
      lock.unlock();
      job();
      lock.lock();
    }
  }

  std::mutex mu_;
  std::condition_variable cv_;
  std::priority_queue<Item> queue_;
  bool stop_ = false;
  std::thread thread_;
};

void PriorityQueueBaseline(benchmark::State& state) {
  PriorityQueueScheduler scheduler;
  for (auto _ : state) {
    Done done;
    for (std::int64_t i = 0; i < kJobs; ++i) scheduler.Add(1ms, [&done] { done.One(); });
    done.Wait();
  }
  state.SetItemsProcessed(state.iterations() * kJobs);
}
BENCHMARK(PriorityQueueBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();

// The part of TimerOnce that is starting the runs: the same jobs started
// as tasks at once, without a timer.
void TasksBaseline(benchmark::State& state) {
  for (auto _ : state) {
    Done done;
    for (std::int64_t i = 0; i < kJobs; ++i) rt::Go([&done] { done.One(); });
    done.Wait();
  }
  state.SetItemsProcessed(state.iterations() * kJobs);
}
BENCHMARK(TasksBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
