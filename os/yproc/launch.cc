// Starting a child with posix_spawn: glibc starts it with a vfork-like
// clone, which costs far less than fork for a large parent. Every
// descriptor this process opens is close-on-exec, so the child gets exactly
// its three standard streams.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>

#include "internal/platform/platform.h"
#include "internal/rt/task.h"
#include "os/yproc/child.h"

namespace yproc {
namespace {

// The parent's end of a pipe to an in-memory stream.
struct Pipe {
  int fd = -1;                          // the parent's end
  std::shared_ptr<std::string> buffer;  // output appended to, or input fed from
  bool input = false;
};

std::vector<char*> Pointers(const std::vector<std::string>& strings) {
  std::vector<char*> out;
  out.reserve(strings.size() + 1);
  for (const std::string& s : strings) out.push_back(const_cast<char*>(s.c_str()));
  out.push_back(nullptr);
  return out;
}

rt::error Errno(int number) { return std::make_shared<platform::Errno>(number); }

// Copies between the pipes and their buffers until every pipe is done; an
// input the child stops reading is not an error (the child decides what it
// reads), a failed read is.
rt::error Serve(std::vector<Pipe>& pipes) {
  std::vector<std::size_t> written(pipes.size(), 0);
  rt::error failure;
  char buf[16384];
  for (;;) {
    std::vector<pollfd> fds;
    std::vector<std::size_t> which;
    for (std::size_t i = 0; i < pipes.size(); ++i) {
      if (pipes[i].fd < 0) continue;
      fds.push_back({pipes[i].fd, static_cast<short>(pipes[i].input ? POLLOUT : POLLIN), 0});
      which.push_back(i);
    }
    if (fds.empty()) return failure;
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      failure = Errno(errno);
      for (Pipe& p : pipes) ::close(p.fd);
      return failure;
    }
    for (std::size_t k = 0; k < fds.size(); ++k) {
      if (fds[k].revents == 0) continue;
      Pipe& p = pipes[which[k]];
      bool done = false;
      if (p.input) {
        const std::string& text = *p.buffer;
        std::size_t& off = written[which[k]];
        const ssize_t n = off < text.size() ? ::write(p.fd, text.data() + off, text.size() - off) : 0;
        if (n > 0) off += static_cast<std::size_t>(n);
        done = off >= text.size() || (n < 0 && errno != EAGAIN && errno != EINTR);
      } else {
        const ssize_t n = ::read(p.fd, buf, sizeof buf);
        if (n > 0) p.buffer->append(buf, static_cast<std::size_t>(n));
        if (n < 0 && errno != EAGAIN && errno != EINTR && !failure) failure = Errno(errno);
        done = n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR);
      }
      if (done) {
        ::close(p.fd);
        p.fd = -1;
      }
    }
  }
}

// The file actions that give the child its standard streams; pipes made
// for in-memory streams are added to pipes. Two output streams on one
// buffer share one pipe, so their order is the child's.
rt::error AddStreams(const LaunchRequest& request, posix_spawn_file_actions_t* actions, std::vector<Pipe>& pipes,
                     std::vector<int>& child_ends) {
  int shared_fd[3] = {-1, -1, -1};
  for (int n = 0; n < 3; ++n) {
    const Stream& s = *request.streams[n];
    if (!s.buffer()) {
      if (s.fd() != n) posix_spawn_file_actions_adddup2(actions, s.fd(), n);
      continue;
    }
    int child_end = -1;
    for (int m = 1; m < n; ++m) {
      if (request.streams[m]->buffer() == s.buffer()) child_end = shared_fd[m];
    }
    if (child_end < 0) {
      int fds[2];
      if (::pipe2(fds, O_CLOEXEC) != 0) return Errno(errno);
      const bool input = n == 0;
      child_end = input ? fds[0] : fds[1];
      const int parent_end = input ? fds[1] : fds[0];
      if (input) ::fcntl(parent_end, F_SETFL, O_NONBLOCK);
      pipes.push_back({parent_end, s.buffer(), input});
      child_ends.push_back(child_end);
    }
    shared_fd[n] = child_end;
    posix_spawn_file_actions_adddup2(actions, child_end, n);
  }
  return nullptr;
}

void CloseAll(const std::vector<int>& fds) {
  for (int fd : fds) ::close(fd);
}

}  // namespace

void CopyDone::Finish(rt::error err) {
  std::lock_guard lock(mu_);
  done_ = true;
  err_ = std::move(err);
  cv_.notify_all();
}

rt::error CopyDone::Wait() {
  std::unique_lock lock(mu_);
  cv_.wait(lock, [this] { return done_; });
  return err_;
}

rt::Result<rt::Ptr<Child>> Launch(const LaunchRequest& request) {
  platform::PrepareProcess();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  std::vector<Pipe> pipes;
  std::vector<int> child_ends;
  if (rt::error err = AddStreams(request, &actions, pipes, child_ends)) {
    posix_spawn_file_actions_destroy(&actions);
    CloseAll(child_ends);
    for (const Pipe& p : pipes) ::close(p.fd);
    return {nullptr, err};
  }
  if (!request.dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, request.dir.c_str());

  // The child starts with default signal handling and no blocked signals,
  // whatever this process ignores (SIGPIPE) or its tasks block.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::vector<std::string> argv(request.args.begin(), request.args.end());
  pid_t pid = 0;
  const int spawn_error =
      ::posix_spawn(&pid, request.path.c_str(), &actions, &attr, Pointers(argv).data(), Pointers(request.env).data());
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  CloseAll(child_ends);
  if (spawn_error != 0) {
    for (const Pipe& p : pipes) ::close(p.fd);
    return {nullptr, platform::PathErrno("fork/exec", request.path, spawn_error)};
  }

  auto child = rt::New<Child>();
  child->pid = pid;
  if (!pipes.empty()) {
    child->copy = std::make_shared<CopyDone>();
    rt::Go([pipes = std::move(pipes), done = child->copy]() mutable { done->Finish(Serve(pipes)); });
  }
  return {std::move(child), nullptr};
}

}  // namespace yproc
