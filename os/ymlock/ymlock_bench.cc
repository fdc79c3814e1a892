// A named lock taken and released without contention, against a std::mutex
// that the caller holds itself.
#include <benchmark/benchmark.h>

#include <mutex>
#include <string>
#include <thread>

#include "os/ymlock/ymlock.h"

namespace {

// glibc's mutexes skip their atomic operations while the process has never
// had a second thread; the framework always has several, so the baselines
// are measured as they run there.
[[maybe_unused]] const bool kMultiThreaded = [] {
  std::thread([] {}).join();
  return true;
}();

const std::string kName = "ylog.printToFile:/var/log/app/2024-01-01.log";

void BM_NamedLockUnlock(benchmark::State& state) {
  ymlock::Locker locker;
  for (auto _ : state) {
    locker.Lock(kName);
    benchmark::ClobberMemory();
    locker.Unlock(kName);
  }
}
BENCHMARK(BM_NamedLockUnlock);

void BM_StdMutexLockUnlock(benchmark::State& state) {
  std::mutex mu;
  for (auto _ : state) {
    mu.lock();
    benchmark::ClobberMemory();
    mu.unlock();
  }
}
BENCHMARK(BM_StdMutexLockUnlock);

}  // namespace
