/*
 * Runs a child program in the background while the caller goes on, and offers two probes for such
 * a child: a plain HTTP request and a check of a process id. The constructor spawns the child with
 * both output streams on one pipe, and a reader thread appends what arrives to a buffer guarded by
 * mu_, so output can be fetched while the child runs. Signals go to the child alone, but
 * destruction kills its whole process group. The thread is joined only after that kill, because it
 * ends when the last writing end of the pipe is closed.
 */
#include "cmd/yx/internal/yxtest/process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace yxtest {

Running::Running(const Sandbox& box, const std::string& program, const std::vector<std::string>& args) {
  int out[2];
  // Without a pipe nothing is started: pid_ stays -1, the thread is not joinable, and Wait returns
  // -1.
  if (::pipe2(out, O_CLOEXEC) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, out[1], 2);
  posix_spawn_file_actions_addchdir_np(&actions, box.dir.c_str());
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  // Group 0 gives the child a group whose id is its own pid, which is why the destructor can
  // address the group as -pid_.
  posix_spawnattr_setpgroup(&attr, 0);
  std::vector<std::string> argv_text = {program};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv, envp;
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_text = box.Environment();
  for (std::string& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);
  if (::posix_spawn(&pid_, program.c_str(), &actions, &attr, argv.data(), envp.data()) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  ::close(out[1]);
  // The parent's writing end is closed by now; were it still open, read would never report the end
  // and the join would hang.
  reader_ = std::thread([this, fd = out[0]] {
    char buf[4096];
    for (;;) {
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      // The lock covers the append only, so Output never waits for a blocked read.
      std::lock_guard lock(mu_);
      output_.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
  });
}

Running::~Running() {
  if (pid_ > 0 && !waited_) {
    ::kill(-pid_, SIGKILL);
    (void)Wait();
  }
  // The group may hold the pipe's writing end after the child ended.
  if (pid_ > 0) ::kill(-pid_, SIGKILL);
  if (reader_.joinable()) reader_.join();
}

std::string Running::Output() const {
  std::lock_guard lock(mu_);
  return output_;
}

void Running::Signal(int sig) const {
  // The guard matters: kill with pid -1 would signal every process the caller may signal.
  if (pid_ > 0) ::kill(pid_, sig);
}

int Running::Wait() {
  if (waited_ || pid_ <= 0) return status_;
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  waited_ = true;
  // A child ended by SIGKILL (9) gives 137.
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return status_;
}

std::string HttpGet(const std::string& address) {
  const std::size_t colon = address.rfind(':');
  if (colon == std::string::npos) return "";
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_port = htons(static_cast<uint16_t>(std::stoi(address.substr(colon + 1))));
  // Only a numeric IPv4 address is accepted; a host name such as "localhost" gives "".
  if (::inet_pton(AF_INET, address.substr(0, colon).c_str(), &peer.sin_addr) != 1) return "";
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return "";
  std::string response;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) == 0) {
    // With HTTP/1.0 and no keep-alive the server closes the connection after its answer, so
    // reading until the end gets the whole response.
    const std::string request = "GET / HTTP/1.0\r\nHost: " + address + "\r\n\r\n";
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
      char buf[4096];
      for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0 || (n < 0 && errno == EINTR);) {
        if (n > 0) response.append(buf, static_cast<std::size_t>(n));
      }
    }
  }
  ::close(fd);
  const std::size_t body = response.find("\r\n\r\n");
  return body == std::string::npos ? "" : response.substr(body + 4);
}

// A failure other than ESRCH, such as EPERM, still means that the process is there.
bool ProcessExists(pid_t pid) { return ::kill(pid, 0) == 0 || errno != ESRCH; }

}  // namespace yxtest
