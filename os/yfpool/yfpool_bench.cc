// 100000 lines appended to a file, each through its own handle: taken from
// the pool, written and given back, against the baseline of opening the
// file for appending, writing and closing it for every line, and against
// one descriptor held open for all of them (what no per-line handle can
// beat).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "os/yfile/yfile.h"
#include "os/yfpool/yfpool.h"

namespace {

constexpr int kLines = 100000;
constexpr int kAppend = O_WRONLY | O_CREAT | O_APPEND;
constexpr std::string_view kLine = "2026-12-26 16:05:52.123 [INFO] a line of a typical log, some sixty bytes\n";

// An empty file of the benchmark's own, removed afterwards.
class LogFile {
 public:
  explicit LogFile(const char* name) : path_(yfile::Temp(std::string("yfpool_bench_") + name + "_" +
                                                          std::to_string(::getpid()))) {
    if (yfile::PutContents(path_, "")) std::abort();
  }
  ~LogFile() {
    if (yfile::Size(path_) != static_cast<std::int64_t>(kLines * kLine.size())) std::abort();
    if (yfile::Remove(path_)) std::abort();
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

void Check(const rt::error& err) {
  if (err) std::abort();
}

void BM_PooledHandlePerLine(benchmark::State& state) {
  for (auto _ : state) {
    LogFile log("pooled");
    for (int i = 0; i < kLines; ++i) {
      auto [f, err] = yfpool::Open(log.path(), kAppend, 0666);
      Check(err);
      Check(f->Write(kLine).err);
      Check(f->Close());
    }
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_PooledHandlePerLine)->Unit(benchmark::kMillisecond);

void BM_OpenAppendClosePerLine(benchmark::State& state) {
  for (auto _ : state) {
    LogFile log("opened");
    for (int i = 0; i < kLines; ++i) {
      auto [f, err] = yfile::OpenFile(log.path(), kAppend, 0666);
      Check(err);
      Check(f.Write(kLine).err);
      Check(f.Close());
    }
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_OpenAppendClosePerLine)->Unit(benchmark::kMillisecond);

void BM_OneHeldDescriptor(benchmark::State& state) {
  for (auto _ : state) {
    LogFile log("held");
    auto [f, err] = yfile::OpenFile(log.path(), kAppend, 0666);
    Check(err);
    for (int i = 0; i < kLines; ++i) Check(f.Write(kLine).err);
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_OneHeldDescriptor)->Unit(benchmark::kMillisecond);

}  // namespace
