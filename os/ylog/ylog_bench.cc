// Lines to a log file: the logger against a bare write(2) append loop and
// against spdlog, from one thread and from eight; and an error line with
// its stack.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "internal/rt/context.h"
#include "os/yfile/yfile.h"
#include "os/ylog/ylog.h"

namespace {

const std::string& Folder() {
  static const std::string* folder = [] {
    auto* f = new std::string(yfile::Temp("ylog_bench_" + std::to_string(::getpid())));
    if (rt::error err = yfile::Mkdir(*f)) std::fprintf(stderr, "%s\n", err->Error().c_str());
    return f;
  }();
  return *folder;
}

// A logger with the default settings writing only to the file name.
rt::Ptr<ylog::Logger> FileLogger(const std::string& name) {
  rt::Ptr<ylog::Logger> log = ylog::New();
  log->SetStdoutPrint(false);
  log->SetFile(name);
  if (rt::error err = log->SetPath(Folder())) std::fprintf(stderr, "%s\n", err->Error().c_str());
  return log;
}

void BM_LoggerInfo(benchmark::State& state) {
  static rt::Ptr<ylog::Logger> log = FileLogger("info.log");
  const rt::Context ctx = rt::Background();
  rt::Int i = 0;
  for (auto _ : state) log->Info(ctx, "request served in", i = i + 1, "ms");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LoggerInfo)->Iterations(1000000);
BENCHMARK(BM_LoggerInfo)->Threads(8)->Iterations(125000)->UseRealTime();

// The same text the logger writes, one write(2) per line.
void BM_RawWriteAppend(benchmark::State& state) {
  static const int fd = ::open((Folder() + "/raw.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0666);
  const std::string line = "2024-01-02 10:13:01.899 [INFO] request served in 123456 ms\n";
  for (auto _ : state) benchmark::DoNotOptimize(::write(fd, line.data(), line.size()));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RawWriteAppend)->Iterations(1000000);
BENCHMARK(BM_RawWriteAppend)->Threads(8)->Iterations(125000)->UseRealTime();

void BM_SpdlogInfo(benchmark::State& state) {
  static std::shared_ptr<spdlog::logger> log = [] {
    auto l = spdlog::basic_logger_mt("bench", Folder() + "/spdlog.log");
    l->set_pattern("%Y-%m-%d %H:%M:%S.%e [%l] %v");
    return l;
  }();
  long i = 0;
  for (auto _ : state) log->info("request served in {} ms", ++i);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SpdlogInfo)->Iterations(1000000);
BENCHMARK(BM_SpdlogInfo)->Threads(8)->Iterations(125000)->UseRealTime();

void BM_LoggerErrorWithStack(benchmark::State& state) {
  static rt::Ptr<ylog::Logger> log = FileLogger("error.log");
  const rt::Context ctx = rt::Background();
  for (auto _ : state) log->Error(ctx, "request failed");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LoggerErrorWithStack);

}  // namespace

BENCHMARK_MAIN();
