// A recursive ScanDir with "*" over a tree of 100000 entries, against the
// baseline `find <dir> | sort` run as a process (sorting in byte order,
// LC_ALL=C, as ScanDir sorts). Compare the two times per iteration.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "os/yfile/yfile.h"

namespace {

namespace fs = std::filesystem;

// 100 folders of 9 folders of 110 files: 100 + 900 + 99000 entries.
class Tree {
 public:
  Tree() : root_(fs::temp_directory_path() / ("yfile_scan_bench_" + std::to_string(getpid()))) {
    for (int a = 0; a < 100; ++a) {
      for (int b = 0; b < 9; ++b) {
        const fs::path dir = root_ / ("dir" + std::to_string(a)) / ("sub" + std::to_string(b));
        fs::create_directories(dir);
        for (int f = 0; f < 110; ++f) std::ofstream(dir / ("file" + std::to_string(f) + ".txt"));
      }
    }
  }
  ~Tree() { fs::remove_all(root_); }
  const fs::path& root() const { return root_; }

 private:
  fs::path root_;
};

const Tree& TheTree() {
  static const Tree tree;
  return tree;
}

void BM_ScanDirRecursive(benchmark::State& state) {
  const std::string root = TheTree().root().string();
  for (auto _ : state) {
    auto [list, err] = yfile::ScanDir(root, "*", true);
    if (err || list.Len() != 100000) state.SkipWithError("unexpected scan");
    benchmark::DoNotOptimize(list);
  }
}
BENCHMARK(BM_ScanDirRecursive)->Unit(benchmark::kMillisecond);

void BM_FindSortProcess(benchmark::State& state) {
  const std::string command = "find '" + TheTree().root().string() + "' | LC_ALL=C sort > /dev/null";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("find | sort failed");
  }
}
BENCHMARK(BM_FindSortProcess)->Unit(benchmark::kMillisecond);

}  // namespace
