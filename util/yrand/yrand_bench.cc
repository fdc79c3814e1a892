// Draws of yrand against two baselines: a thread-local std::mt19937_64 (a
// fast generator that is not cryptographic) and getrandom(2) once per draw
// (the same source without the queue). Run with 1 and 8 threads; each
// iteration is one draw, and items per second count draws of all threads.

#include <benchmark/benchmark.h>
#include <sys/random.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>

#include "util/yrand/yrand.h"

namespace {

constexpr std::int64_t kBound = 1000;

std::mt19937_64& ThreadGenerator() {
  thread_local std::mt19937_64 generator{std::random_device{}()};
  return generator;
}

void GetRandom(void* out, std::size_t n) {
  if (getrandom(out, n, 0) != static_cast<ssize_t>(n)) std::abort();
}

void BM_Intn(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(yrand::Intn(kBound));
  state.SetItemsProcessed(state.iterations());
}

void BM_IntnMt19937(benchmark::State& state) {
  std::uniform_int_distribution<std::int64_t> below(0, kBound - 1);
  for (auto _ : state) benchmark::DoNotOptimize(below(ThreadGenerator()));
  state.SetItemsProcessed(state.iterations());
}

// A 32-bit number from the system per draw, reduced by the same unbiased
// multiply-and-reject as yrand.
void BM_IntnGetrandom(benchmark::State& state) {
  const std::uint64_t reject_below = ((std::uint64_t{1} << 32) - kBound) % kBound;
  for (auto _ : state) {
    std::uint64_t product;
    do {
      std::uint32_t x;
      GetRandom(&x, sizeof x);
      product = x * static_cast<std::uint64_t>(kBound);
    } while ((product & 0xFFFFFFFFu) < reject_below);
    benchmark::DoNotOptimize(product >> 32);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_B16(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(yrand::B(16));
  state.SetItemsProcessed(state.iterations());
}

void BM_B16Mt19937(benchmark::State& state) {
  for (auto _ : state) {
    rt::Bytes out = rt::Bytes::Make(16);
    const std::uint64_t words[2] = {ThreadGenerator()(), ThreadGenerator()()};
    std::memcpy(out.data(), words, sizeof words);
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_B16Getrandom(benchmark::State& state) {
  for (auto _ : state) {
    rt::Bytes out = rt::Bytes::Make(16);
    GetRandom(out.data(), out.Len());
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations());
}

#define YRAND_BENCH(f) BENCHMARK(f)->Threads(1)->Threads(8)->UseRealTime()
YRAND_BENCH(BM_Intn);
YRAND_BENCH(BM_IntnMt19937);
YRAND_BENCH(BM_IntnGetrandom);
YRAND_BENCH(BM_B16);
YRAND_BENCH(BM_B16Mt19937);
YRAND_BENCH(BM_B16Getrandom);

}  // namespace
