// A started child as the package keeps it: its id, the task that serves
// its in-memory streams, and how its wait went.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "internal/rt/error.h"
#include "os/yproc/yproc.h"

namespace yproc {

// The outcome of the task that copies between in-memory streams and pipes.
class CopyDone {
 public:
  void Finish(rt::error err);
  rt::error Wait();

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  bool done_ = false;
  rt::error err_;
};

struct Child {
  pid_t pid = 0;
  bool waited = false;    // the wait has reaped the child
  bool released = false;  // handed to a reaping task
  bool adopted = false;   // started elsewhere: not ours to reap
  rt::error outcome;      // of the wait
  std::shared_ptr<CopyDone> copy;  // null when every stream is a descriptor
};

// What a child is started with.
struct LaunchRequest {
  const std::string& path;
  const rt::Strings& args;
  const std::vector<std::string>& env;
  const std::string& dir;
  const Stream* streams[3];  // standard input, output, error
};

// Starts the child through posix_spawn; the launch error as the platform
// reports it.
rt::Result<rt::Ptr<Child>> Launch(const LaunchRequest& request);

// Reaps the child and waits for its streams; the outcome of the first wait.
rt::error WaitChild(Child& child);

// "exit status N" or "signal: NAME", as Go's *exec.ExitError.
class ExitError final : public rt::ErrorBase {
 public:
  explicit ExitError(int wait_status) : status_(wait_status) {}
  // The exit code, or -1 when a signal ended the child.
  int ExitCode() const;
  std::string Error() const override;
  const rt::Type* GoType() const override;

 private:
  int status_;
};

// The signal's name as Go prints it ("killed", "terminated", ...).
std::string SignalName(int number);

}  // namespace yproc
