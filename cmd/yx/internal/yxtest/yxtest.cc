/*
 * Builds a throwaway folder tree and runs programs in it with an environment made from scratch, so
 * a run sees nothing of the caller's variables except what is derived from PATH and the temporary
 * folder. The constructor creates the tree and sets the default search path and working folder,
 * which a test may change before a run. Each run then joins these with the extra entries into a
 * fresh environment, spawns the child, feeds its input, drains both output pipes and reaps it.
 * Destruction removes the tree, while the Go build cache lies outside it and survives.
 */
#include "cmd/yx/internal/yxtest/yxtest.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace yxtest {
namespace fs = std::filesystem;
namespace {

std::string FindInPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream parts(path ? path : "");
  for (std::string dir; std::getline(parts, dir, ':');) {
    const fs::path candidate = fs::path(dir) / name;
    // An empty PATH element, which a shell takes as the current folder, is skipped.
    if (!dir.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return "";
}

// One GOCACHE for every sandbox of the test run: cold builds are slow.
const std::string& SharedGoCache() {
  // The folder is made once, on first use, and the string is never deleted.
  static const std::string* const dir = [] {
    auto* d = new std::string((fs::temp_directory_path() / "yx-test-gocache").string());
    fs::create_directories(*d);
    return d;
  }();
  return *dir;
}

void WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    // A closed reading end or any other failure drops the rest of the data without an error; the
    // child's status and output tell the outcome.
    if (n <= 0) return;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace

const std::string& Program() {
  static const std::string* const program = new std::string(YX_PROGRAM);
  return *program;
}

std::string GoFolder() {
  const std::string go = FindInPath("go");
  // Resolving links gives the folder of the real program, not that of a link in a folder such as
  // /usr/bin that would bring many other tools into the PATH.
  return go.empty() ? "" : fs::canonical(go).parent_path().string();
}

Sandbox::Sandbox() {
  std::string pattern = (fs::temp_directory_path() / "yx-sandbox-XXXXXX").string();
  // mkdtemp replaces the six X's in place, so pattern holds the real name afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  // Links are resolved so that paths built from root_ match those a child reports for its working
  // folder.
  root_ = fs::canonical(pattern).string();
  for (const char* sub : {"home", "work", "tmp", "gopath", "bin"}) fs::create_directories(fs::path(root_) / sub);
  if (const std::string goimports = FindInPath("goimports"); !goimports.empty()) {
    fs::create_symlink(goimports, fs::path(root_) / "bin" / "goimports");
  }
  // Both lines need root_, so they follow its assignment. Without a Go tool chain the first entry
  // is "".
  path = {GoFolder(), root_ + "/bin"};
  dir = Work();
}

Sandbox::~Sandbox() {
  // Taking an error code keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  // Go's module cache is read-only.
  (void)std::system(("chmod -R u+w '" + root_ + "' 2>/dev/null").c_str());
  fs::remove_all(root_, ec);
}

std::string Sandbox::Folder(std::string_view rel) const {
  const fs::path p = fs::path(root_) / rel;
  fs::create_directories(p);
  return p.string();
}

std::string Sandbox::Write(std::string_view rel, std::string_view content) const {
  const fs::path p = fs::path(rel).is_absolute() ? fs::path(rel) : fs::path(Work()) / rel;
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << content;
  return p.string();
}

std::string Sandbox::Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> Sandbox::Environment() const {
  std::string search;
  // An empty first entry leaves no trace: {"", "/r/bin"} gives "/r/bin", since the colon is added
  // only once search holds something.
  for (const std::string& p : path) search += (search.empty() ? "" : ":") + p;
  std::vector<std::string> out = {
      "HOME=" + Home(),
      "TMPDIR=" + root_ + "/tmp",
      "PATH=" + search,
      "GOPATH=" + root_ + "/gopath",
      "GOMODCACHE=" + root_ + "/gopath/pkg/mod",
      "GOCACHE=" + SharedGoCache(),
      "GOPROXY=off",
      "GOFLAGS=-mod=mod",
      "LANG=C.UTF-8",
  };
  // Go reads the first of two entries of one name, so an entry of env
  // replaces the one it overrides rather than following it.
  for (const std::string& entry : env) {
    // The "=" belongs to the prefix, so that an entry for GO would not match "GOPATH=...".
    const std::string name = entry.substr(0, entry.find('=')) + "=";
    auto same = std::find_if(out.begin(), out.end(), [&](const std::string& e) { return e.starts_with(name); });
    // A name without a default is appended, and a later entry of that name then finds and replaces
    // it here.
    if (same == out.end()) {
      out.push_back(entry);
    } else {
      *same = entry;
    }
  }
  return out;
}

Outcome Sandbox::Exec(const std::string& program, const std::vector<std::string>& args,
                      const std::optional<std::string>& stdin_text) const {
  int in[2], out[2], err[2];
  // The default Outcome has status -1, which also stands for a program that could not be spawned.
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  // The folder changes in the child only; the test process keeps its own.
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  std::vector<std::string> argv_text = {program};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv, envp;
  // The pointers refer into argv_text, which must not grow or go away before the spawn.
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_text = Environment();
  for (std::string& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  Outcome outcome;
  if (spawned != 0) {
    ::close(in[1]);
    ::close(out[0]);
    ::close(err[0]);
    return outcome;
  }
  // A child that does not read its input must not stop the writer.
  ::signal(SIGPIPE, SIG_IGN);
  if (stdin_text) WriteAll(in[1], *stdin_text);
  ::close(in[1]);
  // Both pipes are watched together: reading one to its end first could block forever while the
  // child waits on the other, full one.
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* sinks[2] = {&outcome.out, &outcome.err};
  int open = 2;
  while (open > 0) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      // Any event leads to a read, not just POLLIN, because a hang-up is seen as a read of 0
      // bytes.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buf[65536];
      const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        sinks[i]->append(buf, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        ::close(fds[i].fd);
        // poll ignores negative descriptors, so the slot can stay in the array.
        fds[i].fd = -1;
        --open;
      }
    }
  }
  // The child is reaped only after both pipes have ended, so a background process that still holds
  // one delays the return.
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return outcome;
}

}  // namespace yxtest
