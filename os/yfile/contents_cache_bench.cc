// A hit of the content cache against reading the file each time (the
// baseline), for a small and a larger file.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "os/yfile/yfile.h"

namespace {

namespace fs = std::filesystem;

std::string FileOf(std::int64_t size) {
  const std::string path = (fs::temp_directory_path() / ("yfile_cache_bench_" + std::to_string(size))).string();
  if (yfile::PutContents(path, std::string(static_cast<std::size_t>(size), 'x'))) std::abort();
  return path;
}

void BM_GetBytes(benchmark::State& state) {
  const std::string path = FileOf(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(yfile::GetBytes(path));
  fs::remove(path);
}
BENCHMARK(BM_GetBytes)->Arg(100)->Arg(64 << 10);

void BM_GetBytesWithCache(benchmark::State& state) {
  const std::string path = FileOf(state.range(0));
  benchmark::DoNotOptimize(yfile::GetBytesWithCache(path));
  for (auto _ : state) benchmark::DoNotOptimize(yfile::GetBytesWithCache(path));
  fs::remove(path);
}
BENCHMARK(BM_GetBytesWithCache)->Arg(100)->Arg(64 << 10);

}  // namespace
