// One million reads of "a.b" from a parsed configuration, against a lookup
// of the same value in a map of text keys. The file is read by the first
// read, before the timing; the timed reads touch no file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "os/ycfg/ycfg.h"

namespace {

namespace fs = std::filesystem;

constexpr rt::Int kReads = 1000000;

// A folder holding config.yaml, removed at exit.
class ConfigFolder {
 public:
  ConfigFolder() {
    std::string tmpl = (fs::temp_directory_path() / "ycfg_bench_XXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr) std::abort();
    path_ = tmpl;
    std::ofstream(path_ / "config.yaml") << "a:\n  b: 42\n  c: text\nd: [1, 2, 3]\n";
  }
  ~ConfigFolder() { fs::remove_all(path_); }
  std::string Path() const { return path_.string(); }

 private:
  fs::path path_;
};

void BM_ConfigGet(benchmark::State& state) {
  static const ConfigFolder folder;
  auto [adapter, err] = ycfg::NewAdapterFile("config");
  if (err || adapter->SetPath(folder.Path())) {
    state.SkipWithError("no adapter");
    return;
  }
  const ycfg::Config config(rt::Ptr<ycfg::Adapter>(adapter.shared()));
  const rt::Context ctx = rt::Background();
  if (config.MustGet(ctx, "a.b").Int() != 42) {
    state.SkipWithError("wrong value");
    return;
  }
  for (auto _ : state) {
    for (rt::Int i = 0; i < kReads; ++i) {
      auto [value, verr] = config.Get(ctx, "a.b");
      benchmark::DoNotOptimize(value);
    }
  }
}
BENCHMARK(BM_ConfigGet)->Unit(benchmark::kMillisecond);

void BM_MapLookup(benchmark::State& state) {
  rt::AnyMap values = rt::AnyMap::Make();
  values.Set("a.b", rt::Any(42.0));
  values.Set("a.c", rt::Any(std::string("text")));
  values.Set("d", rt::Any(rt::AnyList{1, 2, 3}));
  for (auto _ : state) {
    for (rt::Int i = 0; i < kReads; ++i) {
      rt::Any value = *values.Find("a.b");
      benchmark::DoNotOptimize(value);
    }
  }
}
BENCHMARK(BM_MapLookup)->Unit(benchmark::kMillisecond);

}  // namespace
