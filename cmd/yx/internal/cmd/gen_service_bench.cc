// `yx gen service` on a generated project of 200 logic packages of 10 files
// each, against its formatting floor, both measured in the same run:
//
//   BM_GenServiceRun     the built yx writing every service file and the
//                        initialisation file anew (no service file yet)
//   BM_GoimportsFloor    one goimports process over the same files, holding
//                        the texts the run writes before formatting
//   BM_GenServiceAnalysis  the analysis and the service texts in process,
//                        the run's share that is not formatting
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cmd/yx/internal/cmd/gen_service_analysis.h"
#include "cmd/yx/internal/cmd/gen_service_main.h"
#include "internal/rt/context.h"
#include "os/yfile/yfile.h"
#include "os/yproc/yproc.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPackages = 200;
constexpr int kFilesPerPackage = 10;

// Runs the program to its end, its output discarded; whether it succeeded.
bool RunQuietly(const std::string& program, const rt::Strings& args) {
  static const int null_fd = open("/dev/null", O_WRONLY);
  const yproc::ProcessPtr process = yproc::NewProcess(program, args);
  process->Stdout = process->Stderr = yproc::Stream::Descriptor(null_fd);
  return process->Run(rt::Background()) == nullptr;
}

std::string LogicFile(int package, int file) {
  const std::string record = "sUser" + std::to_string(package);
  const std::string n = std::to_string(file);
  std::string text = "package p" + std::to_string(package) +
                     "\n\nimport (\n\t\"context\"\n\t\"fmt\"\n\t\"time\"\n\n\t\"demo/internal/model\"\n)\n\n";
  if (file == 0) text += "type " + record + " struct{}\n\ntype cache struct{}\n\n";
  text += "// Get" + n + " returns the user of the id.\n// It never fails.\nfunc (s *" + record + ") Get" + n +
          "(ctx context.Context, id int) (*model.User, error) {\n\treturn &model.User{Name: fmt.Sprint(id)}, nil\n}\n\n";
  text += "func (s *" + record + ") List" + n +
          "(ctx context.Context,\n\tsince time.Duration,\n) ([]*model.User, error) {\n"
          "\tvar users []*model.User\n\tfor i := 0; i < 10; i++ {\n\t\tusers = append(users, &model.User{})\n\t}\n"
          "\treturn users, nil\n}\n\n";
  text += "func (s *" + record + ") check" + n + "(name string) bool {\n\t/* not exported */\n\treturn name != \"\"\n}\n";
  return text;
}

// The project, made once in a folder of its own, which becomes the working
// folder of the benchmark process.
struct Project {
  Project() {
    root = fs::temp_directory_path() / ("yx-gen-service-bench-" + std::to_string(getpid()));
    fs::create_directories(root);
    (void)yfile::PutContents((root / "go.mod").string(), "module demo\n\ngo 1.19\n");
    (void)yfile::PutContents((root / "internal/model/model.go").string(),
                             "package model\n\ntype User struct{ Name string }\n");
    for (int p = 0; p < kPackages; ++p) {
      for (int f = 0; f < kFilesPerPackage; ++f) {
        const fs::path file = root / "internal/logic" / ("p" + std::to_string(p)) / ("f" + std::to_string(f) + ".go");
        (void)yfile::PutContents(file.string(), LogicFile(p, f));
      }
    }
    (void)yfile::Chdir(root.string());
  }
  ~Project() {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
  void ClearOutput() const {
    fs::remove_all(root / "internal/service");
    fs::remove(root / "internal/logic/logic.go");
  }
  fs::path root;
};

const Project& TheProject() {
  static const Project project;
  return project;
}

// The service texts of every package as the run writes them before
// formatting, with their paths.
std::vector<std::pair<std::string, std::string>> ServiceTexts() {
  cmd::CGenServiceInput in;
  in.StPattern = R"(^s([A-Z]\w+)$)";
  std::vector<std::pair<std::string, std::string>> texts;
  for (int p = 0; p < kPackages; ++p) {
    const std::string name = "p" + std::to_string(p);
    cmd::srcPackage package(in.StPattern);
    for (int f = 0; f < kFilesPerPackage; ++f) {
      const std::string file = "internal/logic/" + name + "/f" + std::to_string(f) + ".go";
      if (rt::error err = package.AnalyseFile(file, yfile::GetContents(file))) return {};
    }
    const std::string path = "internal/service/" + name + ".go";
    auto [text, err] = cmd::serviceFileText(package.ServiceFileInput(in, path, name, "service"));
    if (err) return {};
    texts.emplace_back(path, std::move(text));
  }
  return texts;
}

void BM_GenServiceRun(benchmark::State& state) {
  const Project& project = TheProject();
  for (auto _ : state) {
    state.PauseTiming();
    project.ClearOutput();
    state.ResumeTiming();
    if (!RunQuietly(YX_PROGRAM, {"gen", "service"})) state.SkipWithError("yx gen service failed");
  }
}

void BM_GoimportsFloor(benchmark::State& state) {
  (void)TheProject();
  const auto texts = ServiceTexts();
  if (texts.empty()) state.SkipWithError("analysis failed");
  const std::string goimports = yproc::SearchBinaryPath("goimports");
  rt::Strings args = {"-l", "-w"};
  for (const auto& [path, text] : texts) args.Append(path);
  for (auto _ : state) {
    state.PauseTiming();
    for (const auto& [path, text] : texts) (void)yfile::PutContents(path, text);
    state.ResumeTiming();
    if (!RunQuietly(goimports, args)) state.SkipWithError("goimports failed");
  }
}

void BM_GenServiceAnalysis(benchmark::State& state) {
  (void)TheProject();
  for (auto _ : state) {
    const auto texts = ServiceTexts();
    if (texts.size() != kPackages) state.SkipWithError("analysis failed");
    benchmark::DoNotOptimize(texts.data());
  }
}

BENCHMARK(BM_GenServiceRun)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_GoimportsFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_GenServiceAnalysis)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
