// `gen ctrl` over 50 API modules of 3 versions with 20 requests each,
// controllers and SDK included, against writing the same files with
// yfile::PutContents alone, both measured in the same run. The tool's
// "generated:" lines go to standard output: run with it sent to /dev/null
// and the results written by --benchmark_out. Both sides flush every file
// to the disk (the atomic writes of yfile), so the wall time of a busy
// disk weighs on both alike; the CPU time shows what the generator adds.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "cmd/yx/internal/cmd/gen_ctrl.h"
#include "os/yfile/yfile.h"

namespace {

namespace fs = std::filesystem;

constexpr int kModules = 50;
constexpr int kVersions = 3;
constexpr int kRequests = 20;

// The project: go.mod and the API version files, made once; the working
// folder is its root.
const std::string& Project() {
  static const std::string root = [] {
    std::string dir = fs::temp_directory_path() / "yx-gen-ctrl-bench-XXXXXX";
    if (::mkdtemp(dir.data()) == nullptr) std::abort();
    (void)yfile::PutContents(dir + "/go.mod", "module demo\n\ngo 1.19\n");
    for (int m = 0; m < kModules; ++m) {
      for (int v = 1; v <= kVersions; ++v) {
        std::string text = "package v" + std::to_string(v) + "\n";
        for (int r = 0; r < kRequests; ++r) {
          const std::string name = "GetItem" + std::to_string(r);
          text += "\ntype " + name + "Req struct {\n\tId int `json:\"id\"`\n}\n\ntype " + name +
                  "Res struct {\n\tName string `json:\"name\"`\n}\n";
        }
        const std::string mod = "mod" + std::to_string(m);
        (void)yfile::PutContents(dir + "/api/" + mod + "/v" + std::to_string(v) + "/" + mod + ".go", text);
      }
    }
    fs::current_path(dir);
    return dir;
  }();
  return root;
}

// Removes what a run writes, so the next one writes every file again.
void RemoveOutput() {
  fs::remove_all(Project() + "/internal");
  fs::remove_all(Project() + "/sdk");
  for (int m = 0; m < kModules; ++m) {
    fs::remove(Project() + "/api/mod" + std::to_string(m) + "/mod" + std::to_string(m) + ".go");
  }
}

void GenCtrl() {
  cmd::CGenCtrlInput in;
  in.SrcFolder = "api";
  in.DstFolder = "internal/controller";
  in.SdkPath = "sdk";
  if (cmd::CGenCtrl{}.Ctrl(rt::Context(), in).err) std::abort();
}

// Every file of one run, by path: the interface files (api/<module>/<module>.go),
// the controllers and the SDK.
std::map<std::string, std::string> Written() {
  RemoveOutput();
  GenCtrl();
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(Project())) {
    const fs::path& path = entry.path();
    const std::string rel = fs::relative(path, Project());
    const bool interface_file = path.parent_path().parent_path().filename() == "api";
    if (entry.is_regular_file() && (rel.starts_with("internal/") || rel.starts_with("sdk/") || interface_file)) {
      files[path] = yfile::GetContents(path.string());
    }
  }
  return files;
}

void BM_GenCtrl(benchmark::State& state) {
  Project();
  for (auto _ : state) {
    state.PauseTiming();
    RemoveOutput();
    state.ResumeTiming();
    GenCtrl();
  }
}
BENCHMARK(BM_GenCtrl)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PutContentsOfTheSameFiles(benchmark::State& state) {
  const std::map<std::string, std::string> files = Written();
  state.counters["files"] = static_cast<double>(files.size());
  for (auto _ : state) {
    state.PauseTiming();
    RemoveOutput();
    state.ResumeTiming();
    for (const auto& [path, content] : files) {
      if (yfile::PutContents(path, content)) std::abort();
    }
  }
}
BENCHMARK(BM_PutContentsOfTheSameFiles)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
