// ShellExec("true") against the two ways of starting the same shell with
// the same pipe and environment by hand: posix_spawn (what the package
// uses) and fork/exec. The argument is extra heap the parent has touched,
// in MiB: fork copies the parent's page tables, posix_spawn does not.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "internal/rt/env.h"
#include "os/yproc/yproc.h"

namespace {

std::vector<char> ballast;

void Touch(std::size_t mib) {
  ballast.assign(mib << 20, 1);
  ballast.shrink_to_fit();
  benchmark::DoNotOptimize(ballast.data());
}

struct Argv {
  std::vector<std::string> args{"/bin/sh", "-c", "true"};
  std::vector<std::string> env = rt::Environ().ToVector();
  std::vector<char*> argv, envp;
  Argv() {
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
  }
};

// Reads the pipe to its end and reaps the child.
void Finish(int fd, pid_t pid) {
  char buf[256];
  while (read(fd, buf, sizeof buf) > 0) {
  }
  close(fd);
  waitpid(pid, nullptr, 0);
}

void BM_ShellExecTrue(benchmark::State& state) {
  Touch(state.range(0));
  for (auto _ : state) {
    auto [out, err] = yproc::ShellExec(rt::Background(), "true");
    if (err) state.SkipWithError(err->Error().c_str());
  }
}

void BM_PosixSpawnTrue(benchmark::State& state) {
  Touch(state.range(0));
  Argv a;
  for (auto _ : state) {
    int fds[2];
    pipe2(fds, O_CLOEXEC);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    pid_t pid = 0;
    posix_spawn(&pid, a.argv[0], &actions, nullptr, a.argv.data(), a.envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    Finish(fds[0], pid);
  }
}

void BM_ForkExecTrue(benchmark::State& state) {
  Touch(state.range(0));
  Argv a;
  for (auto _ : state) {
    int fds[2];
    pipe2(fds, O_CLOEXEC);
    const pid_t pid = fork();
    if (pid == 0) {
      dup2(fds[1], 1);
      dup2(fds[1], 2);
      execve(a.argv[0], a.argv.data(), a.envp.data());
      _exit(127);
    }
    close(fds[1]);
    Finish(fds[0], pid);
  }
}

BENCHMARK(BM_ShellExecTrue)->Arg(0)->Arg(512)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PosixSpawnTrue)->Arg(0)->Arg(512)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ForkExecTrue)->Arg(0)->Arg(512)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
