// A run of a program that goes on while the test acts (yx run): its output
// collected as it is written, the child signalled and waited for.
//
//   yxtest::Running run(box, yxtest::Program(), {"run", "main.go"});
//   testutil::WaitFor([&] { return run.Output().find("build running pid: ") != std::string::npos; });
//   run.Signal(SIGTERM);
//   EXPECT_EQ(run.Wait(), 143);
#pragma once

#include <sys/types.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cmd/yx/internal/yxtest/yxtest.h"

namespace yxtest {

class Running {
 public:
  // Starts program with args in the sandbox's folder and environment, in a
  // process group of its own, standard input closed.
  Running(const Sandbox& box, const std::string& program, const std::vector<std::string>& args);
  // Kills the whole group when the child has not been waited for.
  ~Running();
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;

  pid_t Pid() const { return pid_; }
  // Standard output and error so far, in the order written.
  std::string Output() const;
  void Signal(int sig) const;
  // Waits for the end: the exit code, or 128 plus the signal that ended it.
  int Wait();

 private:
  pid_t pid_ = -1;
  bool waited_ = false;
  int status_ = -1;
  std::thread reader_;
  mutable std::mutex mu_;
  std::string output_;
};

// The body of the answer to GET / from address ("127.0.0.1:port"); ""
// when nothing answers.
std::string HttpGet(const std::string& address);

// Whether a process of that id exists (zombies included).
bool ProcessExists(pid_t pid);

}  // namespace yxtest
