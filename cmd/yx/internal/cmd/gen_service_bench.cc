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
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cmd/yx/internal/cmd/gen_service_analysis.h"
#include "cmd/yx/internal/cmd/gen_service_main.h"
#include "os/yfile/yfile.h"

// The benchmarks share one Go project on disk, made on the first call of TheProject, which also
// moves the process into it. The relative paths used afterwards and the child processes depend on
// that working folder, so each benchmark calls TheProject before anything else. Two of them time a
// child process started through RunToEnd, while the third times ServiceTexts, which also supplies
// the files for the goimports run.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// With two exported methods in each of the 2000 files, every interface holds 20 heads.
constexpr int kPackages = 200;
constexpr int kFilesPerPackage = 10;

// Returns the raw wait status: 0 only when the program ran and exited with 0. It stays -1 when the
// spawn fails, so callers need a single comparison with 0.
int RunToEnd(const std::string& program, std::vector<std::string> args) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // This must come before the pointers are taken: argv borrows the strings' buffers, and an
  // insertion could move them.
  args.insert(args.begin(), program);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  int status = -1;
  if (posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) waitpid(pid, &status, 0);
  posix_spawn_file_actions_destroy(&actions);
  return status;
}

// The file number in the method names keeps the ten files of one package from clashing:
// LogicFile(3, 0) gives sUser3 the methods Get0, List0 and check0.
std::string LogicFile(int package, int file) {
  const std::string record = "sUser" + std::to_string(package);
  const std::string n = std::to_string(file);
  std::string text = "package p" + std::to_string(package) +
                     "\n\nimport (\n\t\"context\"\n\t\"fmt\"\n\t\"time\"\n\n\t\"demo/internal/model\"\n)\n\n";
  // Only file 0 declares the types, as a second declaration in the same package would not compile.
  if (file == 0) text += "type " + record + " struct{}\n\ntype cache struct{}\n\n";
  text += "// Get" + n + " returns the user of the id.\n// It never fails.\nfunc (s *" + record + ") Get" + n +
          "(ctx context.Context, id int) (*model.User, error) {\n\treturn &model.User{Name: fmt.Sprint(id)}, nil\n}\n\n";
  // This head spans several lines, so the analysis has to join it.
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
    // The process id keeps benchmark processes running at the same time out of each other's
    // folders.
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
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
  // Without this, a later run would find its service files not dirty and skip writing them.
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
  // The group captures the name without its prefix: sUser3 gives User3, while cache does not
  // match.
  in.StPattern = R"(^s([A-Z]\w+)$)";
  std::vector<std::pair<std::string, std::string>> texts;
  for (int p = 0; p < kPackages; ++p) {
    const std::string name = "p" + std::to_string(p);
    cmd::srcPackage package(in.StPattern);
    for (int f = 0; f < kFilesPerPackage; ++f) {
      const std::string file = "internal/logic/" + name + "/f" + std::to_string(f) + ".go";
      // Any error drops the texts gathered so far, so callers see either all 200 or none.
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
    if (RunToEnd(YX_PROGRAM, {"gen", "service"}) != 0) state.SkipWithError("yx gen service failed");
  }
}

void BM_GoimportsFloor(benchmark::State& state) {
  (void)TheProject();
  // Made before the loop, so the analysis is not part of the measured time.
  const auto texts = ServiceTexts();
  if (texts.empty()) state.SkipWithError("analysis failed");
  std::vector<std::string> args = {"-l", "-w"};
  for (const auto& [path, text] : texts) args.push_back(path);
  for (auto _ : state) {
    state.PauseTiming();
    // goimports -w rewrites the files in place, so each iteration needs the unformatted texts put
    // back.
    for (const auto& [path, text] : texts) (void)yfile::PutContents(path, text);
    state.ResumeTiming();
    if (RunToEnd("goimports", args) != 0) state.SkipWithError("goimports failed");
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

// Real time is needed because the work happens in a child process, whose processor time the
// benchmark's own count would miss.
BENCHMARK(BM_GenServiceRun)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_GoimportsFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_GenServiceAnalysis)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
