/*
 * Starts this binary again for a single test and collects its exit status and its output. The
 * environment changes are checked first, then the child is spawned with both output streams on one
 * pipe, which is read to its end before the child is waited for. A marker variable carries the
 * test's name to the child, where InChild compares it. Two small helpers turn panics and errors
 * into text for comparison.
 */
#include "internal/testutil/testutil.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "internal/rt/env.h"
#include "internal/rt/panic.h"

namespace testutil {
namespace {

// Names the test a child process was started for.
constexpr std::string_view kChildMarker = "YX_TEST_CHILD";

// The '=' test keeps PATH from matching PATHS=x, and the size test keeps the index in range.
bool HasName(const std::string& entry, std::string_view name) {
  return entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 && entry[name.size()] == '=';
}

// Old entries of a name are erased before a new one is added, so a later change wins over an
// earlier one and no name appears twice.
std::vector<std::string> ChildEnvironment(std::string_view test_name, const std::vector<std::string>& changes) {
  std::vector<std::string> env = rt::Environ().ToVector();
  std::erase_if(env, [](const std::string& e) { return e.rfind("GTEST_", 0) == 0; });
  auto apply = [&env](const std::string& change) {
    const bool remove = change.starts_with("-");
    const std::string_view name =
        remove ? std::string_view(change).substr(1) : std::string_view(change).substr(0, change.find('='));
    std::erase_if(env, [name](const std::string& e) { return HasName(e, name); });
    if (!remove) env.push_back(change);
  };
  for (const std::string& change : changes) apply(change);
  // Applied last, so that no change from the caller can replace the marker.
  apply(std::string(kChildMarker) + "=" + std::string(test_name));
  return env;
}

// The pointers reach into strings, which must outlive their use and stay unchanged. The closing
// null is the end mark that posix_spawn expects.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (std::string& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

}  // namespace

ChildRun RunThisTestInChild(std::string_view test_name, const std::vector<std::string>& env,
                            const std::vector<std::string>& args) {
  for (const std::string& change : env) {
    if (change == "-" || change.empty() || (!change.starts_with("-") && change.find('=') == std::string::npos)) {
      ADD_FAILURE() << "environment change \"" << change << "\" is neither NAME=value nor -NAME";
      return {-1, ""};
    }
  }
  const std::string self = std::filesystem::read_symlink("/proc/self/exe");
  std::vector<std::string> argv = {self, "--gtest_filter=" + std::string(test_name)};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<std::string> envp = ChildEnvironment(test_name, env);

  int pipe_fds[2];
  // Close-on-exec keeps the pipe's own descriptors out of the child; the copies made by dup2 stay
  // open there.
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe2: " << std::strerror(errno);
    return {-1, ""};
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDERR_FILENO);
  pid_t pid = 0;
  const int spawn_error = posix_spawn(&pid, self.c_str(), &actions, nullptr, Pointers(argv).data(),
                                      Pointers(envp).data());
  posix_spawn_file_actions_destroy(&actions);
  // While this process holds the write end, the read loop below would never see the end of the
  // output.
  close(pipe_fds[1]);
  if (spawn_error != 0) {
    close(pipe_fds[0]);
    ADD_FAILURE() << "posix_spawn " << self << ": " << std::strerror(spawn_error);
    return {-1, ""};
  }

  ChildRun run{-1, ""};
  // Reading comes before waiting: a child that fills the pipe blocks until someone reads, and
  // would never exit.
  char buf[4096];
  for (;;) {
    const ssize_t n = read(pipe_fds[0], buf, sizeof buf);
    if (n > 0) {
      run.output.append(buf, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  close(pipe_fds[0]);
  int wait_status = 0;
  while (waitpid(pid, &wait_status, 0) < 0) {
    if (errno != EINTR) {
      ADD_FAILURE() << "waitpid: " << std::strerror(errno);
      return run;
    }
  }
  if (WIFEXITED(wait_status)) {
    run.status = WEXITSTATUS(wait_status);
  } else if (WIFSIGNALED(wait_status)) {
    // A child ended by SIGKILL, signal 9, gives 137.
    run.status = 128 + WTERMSIG(wait_status);
  }
  // GoogleTest prints this line when a test starts, so a filter that matches nothing is caught
  // whatever the exit status.
  if (run.output.find("[ RUN      ] " + std::string(test_name) + "\n") == std::string::npos) {
    ADD_FAILURE() << "the child process did not run " << test_name << ":\n" << run.output;
  }
  return run;
}

// An unset marker compares unequal to every name.
bool InChild(std::string_view test_name) { return rt::LookupEnv(kChildMarker) == test_name; }

// Exceptions other than rt::Panic pass through to the caller.
std::string PanicText(const std::function<void()>& f) {
  try {
    f();
  } catch (const rt::Panic& p) {
    return p.what();
  }
  return "";
}

std::string ErrorText(const rt::error& err) { return err ? err->Error() : "<nil>"; }

}  // namespace testutil
