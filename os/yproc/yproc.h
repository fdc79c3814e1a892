// Child processes: programs found on the search path, started directly or
// through the system shell, each given the whole environment of this
// process plus the entries that carry the current trace and YPROC_PPID.
//
//   auto [out, err] = yproc::ShellExec(ctx, "go env GOPATH");
//   auto p = yproc::NewProcess("/usr/bin/protoc", {"protoc", "--go_out=.", "a.proto"});
//   rt::error err = p->Run(ctx);
#pragma once

#include <memory>
#include <shared_mutex>
#include <unordered_map>
#include <string>
#include <string_view>
#include <vector>

#include "internal/platform/platform.h"
#include "internal/rt/context.h"
#include "internal/rt/error.h"
#include "internal/rt/ptr.h"
#include "internal/rt/scalar.h"
#include "internal/rt/slice.h"

namespace yproc {

// The variable that tells a child the id of the process that made it.
inline constexpr std::string_view kEnvKeyPPid = "YPROC_PPID";

// ---- Finding programs ----

// name itself when it names a file or folder by a path (it holds a path
// separator); for a bare name, only the search path is looked in, never
// the working folder, so a program planted in a project cannot stand in
// for the system's. Empty text when nothing is found (yfile::SearchProgram).
std::string SearchBinary(std::string_view name);
// The first executable file of that name in the folders of PATH (else
// Path), or empty text (yfile::SearchProgramInPath).
std::string SearchBinaryPath(std::string_view name);

// ---- Standard streams of a child ----

// A descriptor of this process, or text in memory: output a task of its
// own appends while the child runs (two streams made from one buffer
// receive the output in the order the child writes it), or input the task
// feeds the child.
class Stream {
 public:
  static Stream Descriptor(int fd) { return Stream(fd, nullptr); }
  static Stream Buffer(std::shared_ptr<std::string> text) { return Stream(-1, std::move(text)); }

  int fd() const { return fd_; }
  const std::shared_ptr<std::string>& buffer() const { return buffer_; }

 private:
  Stream(int fd, std::shared_ptr<std::string> buffer) : fd_(fd), buffer_(std::move(buffer)) {}
  int fd_;
  std::shared_ptr<std::string> buffer_;
};

class Manager;
struct Child;

// ---- One child process ----

// Made by NewProcess, used by one task at a time. A child that was started
// and is never waited for is reaped by a task of its own once the record
// is released or destroyed, so no ended child stays behind as a zombie.
class Process : public std::enable_shared_from_this<Process> {
 public:
  Process();
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  std::string Path;           // the program to run
  rt::Strings Args;           // the program path first, then its arguments
  rt::Strings Env;            // "NAME=value" entries
  std::string Dir;            // the working folder; empty: this process's
  Stream Stdin = Stream::Descriptor(0);
  Stream Stdout = Stream::Descriptor(1);
  Stream Stderr = Stream::Descriptor(2);
  std::weak_ptr<yproc::Manager> Manager;  // registers the process when it starts
  rt::Int PPid = 0;           // the id of the process that made the record

  // Starts the child: its process id, or 0 and the launch error. A second
  // call returns the same id and starts nothing.
  rt::Result<rt::Int> Start(const rt::Context& ctx);
  // Start, then Wait.
  rt::error Run(const rt::Context& ctx);
  // Waits for the child to end and for its in-memory streams to be served:
  // no error for exit code 0, else "exit status N" (or "signal: killed"),
  // or the error of serving a stream.
  rt::error Wait();
  // The child's id; 0 before Start.
  rt::Int Pid() const;
  // Ends the child with the kill signal, removes it from its manager and
  // waits for it (the outcome goes to the internal log). A child that was
  // waited for already cannot be killed: "kill process failed for pid ..."
  // with the reason.
  rt::error Kill();
  rt::error Signal(platform::Signal sig);
  // Gives up the child: a task waits for it if nobody did.
  rt::error Release();
  // Path, then each argument after the first, each after one blank.
  std::string String() const;
  // yproc::Send to the child without a group; "invalid process" (code
  // CodeInvalidParameter) before Start.
  rt::error Send(const rt::Bytes& data);

 private:
  friend class Manager;
  // Takes pid, a running process this one did not start, as its child.
  void AdoptRunning(rt::Int pid);

  rt::Ptr<Child> child_;
};

using ProcessPtr = rt::Ptr<Process>;

// A new, unstarted process: this process's environment followed by the
// entries of env, the working folder, the parent's standard streams, and
// Args of path followed by args (whose first element is left out when it
// is the path itself, compared exactly; without letter case on Windows).
ProcessPtr NewProcess(std::string_view path, const rt::Strings& args = {}, const rt::Strings& env = {});

// ---- Through the shell ----

// Runs the command text through the system shell (/bin/sh -c text), with
// this process's standard streams, and waits: the outcome of Run.
rt::error ShellRun(const rt::Context& ctx, std::string_view command);
// ShellRun, panicking with its error.
void MustShellRun(const rt::Context& ctx, std::string_view command);
// Runs the command text through the shell with env added to the
// environment, collecting standard output and error into one text in the
// order written; the text comes back also when the command fails.
rt::Result<std::string> ShellExec(const rt::Context& ctx, std::string_view command, const rt::Strings& env = {});

// Whether this process was started by this package: YPROC_PPID is set to
// text that is neither empty nor "0".
bool IsChild();

// ---- Messages to other processes ----

// Delivers one message to the framework process pid on this machine: the
// port it listens on is read from its pid-to-port file, the message goes as
// one package of JSON text to 127.0.0.1 and one reply package is read. No
// error when the reply accepts it (Code 1); the reply's Message when it
// does not; "could not find port for pid ..." without a usable port file.
// A receiver that closes the connection without replying has not accepted
// the message: that is an error too.
rt::error Send(rt::Int pid, const rt::Bytes& data, std::string_view group = "");

// The folder of the pid-to-port files, chosen at the first use: the first
// of /var/tmp, /var/run, ~/.config and the temporary folder in which a
// folder "yx_pid_port_mapping_<uid>" of this user with mode 0700 exists or
// can be made. The failure of the choice stays.
rt::Result<std::string> PortMappingFolder();

// ---- A registry of processes ----

// Processes by id; each map access takes the lock for that moment only.
// Removing an entry neither ends nor releases the process.
class Manager : public std::enable_shared_from_this<Manager> {
 public:
  static rt::Ptr<Manager> New();

  // NewProcess with env as the extra entries, registered here when it starts.
  ProcessPtr NewProcess(std::string_view path, const rt::Strings& args, const rt::Strings& env);
  // Registers a running process that was not started here; nothing happens
  // when the id is registered already or names no process.
  void AddProcess(rt::Int pid);
  ProcessPtr GetProcess(rt::Int pid) const;
  void RemoveProcess(rt::Int pid);
  void Clear();
  std::vector<rt::Int> Pids() const;
  std::vector<ProcessPtr> Processes() const;
  rt::Int Size() const;
  // Waits for each listed process in turn, ignoring the outcomes.
  void WaitAll();
  // Kills each listed process in turn; the first error ends the walk.
  rt::error KillAll();
  // Signals each listed process in turn; the first failure ends the walk.
  rt::error SignalAll(platform::Signal sig);
  // Sends data to each listed process in turn, ignoring the outcomes.
  void Send(const rt::Bytes& data);
  // yproc::Send to pid without a group.
  rt::error SendTo(rt::Int pid, const rt::Bytes& data);

 private:
  friend class Process;
  Manager() = default;
  void Register(rt::Int pid, ProcessPtr process);

  mutable std::shared_mutex mu_;
  std::unordered_map<std::int64_t, ProcessPtr> processes_;
};

}  // namespace yproc
