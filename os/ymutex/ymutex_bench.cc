// Uncontended write and read holds against std::shared_mutex.
#include <benchmark/benchmark.h>

#include <shared_mutex>
#include <thread>

#include "os/ymutex/ymutex.h"

namespace {

// glibc's mutexes skip their atomic operations while the process has never
// had a second thread; the framework always has several, so the baselines
// are measured as they run there.
[[maybe_unused]] const bool kMultiThreaded = [] {
  std::thread([] {}).join();
  return true;
}();

void BM_LockUnlock(benchmark::State& state) {
  ymutex::Mutex mu;
  for (auto _ : state) {
    mu.Lock();
    benchmark::ClobberMemory();
    mu.Unlock();
  }
}
BENCHMARK(BM_LockUnlock);

void BM_SharedMutexLockUnlock(benchmark::State& state) {
  std::shared_mutex mu;
  for (auto _ : state) {
    mu.lock();
    benchmark::ClobberMemory();
    mu.unlock();
  }
}
BENCHMARK(BM_SharedMutexLockUnlock);

void BM_RLockRUnlock(benchmark::State& state) {
  ymutex::Mutex mu;
  for (auto _ : state) {
    mu.RLock();
    benchmark::ClobberMemory();
    mu.RUnlock();
  }
}
BENCHMARK(BM_RLockRUnlock);

void BM_SharedMutexLockSharedUnlockShared(benchmark::State& state) {
  std::shared_mutex mu;
  for (auto _ : state) {
    mu.lock_shared();
    benchmark::ClobberMemory();
    mu.unlock_shared();
  }
}
BENCHMARK(BM_SharedMutexLockSharedUnlockShared);

}  // namespace
