// Packing a folder of 2000 files (20 MB of text in 20 folders) into a pack
// file, against the baseline of the same archive made by processes:
// `zip -r` of the folder, then `gzip -9` of the zip. Both are timed by the
// wall clock, one pack per iteration; compare the two times.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "os/yfile/yfile.h"
#include "os/yres/yres.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFolders = 20;
constexpr int kFilesPerFolder = 100;
constexpr std::size_t kFileSize = 10000;

// Text of words drawn by a fixed generator: it compresses as sources and
// templates do, about three to one.
std::string FileText(unsigned seed) {
  static const char* const words[] = {"resource", "pack", "folder", "the", "of", "config", "template", "value",
                                      "name",     "file", "zip",    "a",   "to", "entry",  "{{.Title}}", "\n"};
  std::string text;
  while (text.size() < kFileSize) {
    seed = seed * 1103515245 + 12345;
    text += words[(seed >> 16) % 16];
    text += ' ';
  }
  text.resize(kFileSize);
  return text;
}

class Folder {
 public:
  Folder() : work_(fs::temp_directory_path() / ("yres_bench_" + std::to_string(getpid()))) {
    for (int d = 0; d < kFolders; ++d) {
      const fs::path dir = work_ / "site" / ("part" + std::to_string(d));
      fs::create_directories(dir);
      for (int f = 0; f < kFilesPerFolder; ++f) {
        std::ofstream(dir / ("page" + std::to_string(f) + ".html")) << FileText(static_cast<unsigned>(d * 1000 + f));
      }
    }
  }
  ~Folder() { fs::remove_all(work_); }
  const fs::path& work() const { return work_; }

 private:
  fs::path work_;
};

const Folder& TheFolder() {
  static const Folder folder;
  return folder;
}

void BM_PackToFile(benchmark::State& state) {
  const std::string site = (TheFolder().work() / "site").string();
  const std::string out = (TheFolder().work() / "site.pack").string();
  for (auto _ : state) {
    if (yres::PackToFileWithOption(site, out)) state.SkipWithError("packing failed");
  }
  state.counters["bytes"] = static_cast<double>(yfile::Size(out));
}
BENCHMARK(BM_PackToFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ZipThenGzipProcesses(benchmark::State& state) {
  const std::string work = TheFolder().work().string();
  const std::string command = "cd '" + work + "' && rm -f site.zip.gz && zip -q -r site.zip site && gzip -9 site.zip";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("zip or gzip failed");
  }
  state.counters["bytes"] = static_cast<double>(yfile::Size(work + "/site.zip.gz"));
}
BENCHMARK(BM_ZipThenGzipProcesses)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
