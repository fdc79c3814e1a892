// Start-up of the built yx against the Go tool chain's own start-up, both
// measured in the same run: `yx version` and `yx -h` each against
// `go version`.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

void RunToEnd(const std::string& program, std::vector<std::string> args) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  args.insert(args.begin(), program);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
  }
  posix_spawn_file_actions_destroy(&actions);
}

void BM_GoVersion(benchmark::State& state) {
  for (auto _ : state) RunToEnd("go", {"version"});
}
void BM_YxVersion(benchmark::State& state) {
  for (auto _ : state) RunToEnd(YX_PROGRAM, {"version"});
}
void BM_YxHelp(benchmark::State& state) {
  for (auto _ : state) RunToEnd(YX_PROGRAM, {"-h"});
}
BENCHMARK(BM_GoVersion)->UseRealTime();
BENCHMARK(BM_YxVersion)->UseRealTime();
BENCHMARK(BM_YxHelp)->UseRealTime();

}  // namespace
