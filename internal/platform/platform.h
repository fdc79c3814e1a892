// Facts of the host system, each chosen once, at compile time: the POSIX
// forms on Linux, the Windows forms under _WIN32. Packages ask here instead
// of testing the platform themselves.
//
//   rt::Strings argv = platform::ShellCommand("go env GOPATH");  // /bin/sh -c ...
//   std::string home = platform::HomeFolder().value_or("");
//   platform::SignalReceiver signals = platform::Notify({platform::Signal::Interrupt});
//   signals.Receive(ctx);                  // the next Ctrl-C, or nothing once ctx is done
//   platform::OnExit([] { log.Flush(); });
//   platform::Exit(1);                     // flushes, then ends without destructors
#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/rt/error.h"
#include "internal/rt/scalar.h"
#include "internal/rt/slice.h"

namespace rt {
class Context;
}

namespace platform {

#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
inline constexpr char kPathListSeparator = ';';
inline constexpr std::string_view kExeExtension = ".exe";
#else
inline constexpr char kPathSeparator = '/';
inline constexpr char kPathListSeparator = ':';
inline constexpr std::string_view kExeExtension = "";
#endif

// ---- The system shell ----

// The argument vector that has the system shell run one command text:
// /bin/sh -c text on POSIX, cmd.exe /c text on Windows.
rt::Strings ShellCommand(std::string_view text);

// text as one argument inside a command text for ShellCommand. POSIX: left
// as it is when it is not empty and holds only characters the shell never
// interprets, else in single quotes, each ' written as '\''. Windows: quoted
// by the rules of CommandLineToArgvW when it is empty or holds white space or
// a double quote, then every character that cmd.exe interprets escaped
// with ^.
std::string QuoteShellArg(std::string_view text);

// ---- Path texts ----

// Go's filepath.Clean with the host's separator: the shortest path that
// names the same file by lexical processing alone ("." for nothing).
std::string CleanPath(std::string_view path);
// The working folder; "" when it cannot be read.
std::string WorkingFolder();
// The cleaned absolute form, from the working folder; "" when that cannot
// be read.
std::string AbsPath(std::string_view path);

// ---- Folders of the user and of the system ----

// The current user's home folder, or nothing when none is found. POSIX: the
// environment variable HOME when it is not empty, else the home folder of
// the user's account record. Windows: the profile folder of the user's
// account, else HOMEDRIVE directly followed by HOMEPATH when both are set,
// else USERPROFILE when it is not empty.
std::optional<std::string> HomeFolder();
// The text of the error that says HomeFolder found nothing.
std::string_view NoHomeFolderText();

// The system's folder for temporary files: TMPDIR when it is not empty,
// else "/tmp" (POSIX); the folder GetTempPathW names, without its trailing
// separator (Windows).
std::string TempFolder();

// ---- Processes ----

// The signals the framework sends. On Windows only Kill can be sent; it
// ends the process with exit code 1.
enum class Signal { Hangup, Interrupt, Quit, Kill, Terminate };

// Sends sig to the process pid; the platform's error when that fails.
rt::error Kill(rt::Int pid, Signal sig);

// ---- Signals delivered to this process ----

namespace detail {
struct SignalQueue;
}

// Go's signal.Notify: a subscription to signals of this process. Each
// signal that arrives is queued as a value for every receiver subscribed to
// it (up to kSignalBacklog pending ones each; more are dropped, as Go's
// send to a full channel is); while a signal has receivers, it no longer
// has its default effect (ending the process). Receive and Stop may be
// called from different tasks while the receiver lives; destroying it
// stops it.
class SignalReceiver {
 public:
  SignalReceiver(SignalReceiver&&) noexcept = default;
  SignalReceiver& operator=(SignalReceiver&& other) noexcept;
  ~SignalReceiver();

  // The oldest pending signal, waiting while there is none; nothing once
  // ctx is done, or once the receiver is stopped and nothing is pending.
  std::optional<Signal> Receive(const rt::Context& ctx);
  std::optional<Signal> Receive();
  // Go's signal.Stop: no signal reaches this receiver afterwards, and a
  // waiting Receive returns; a signal left without receivers regains its
  // earlier disposition.
  void Stop();

 private:
  friend SignalReceiver Notify(std::initializer_list<Signal> signals);
  explicit SignalReceiver(std::shared_ptr<detail::SignalQueue> queue) : queue_(std::move(queue)) {}
  std::shared_ptr<detail::SignalQueue> queue_;
};

inline constexpr std::size_t kSignalBacklog = 64;

// Subscribes to the given signals; none given: Hangup, Interrupt, Quit and
// Terminate. Kill cannot be caught and is passed over. POSIX: caught by a
// handler that writes to a pipe, read by one task of the process. Windows:
// the console's control events, Ctrl-C and Ctrl-Break as Interrupt, the
// closing of the console, logoff and shutdown as Terminate.
SignalReceiver Notify(std::initializer_list<Signal> signals);

// ---- Ending the process ----

// Registers f to run when Exit ends the process (the logger flushes its
// outputs this way). Functions run in the reverse order of registration.
void OnExit(std::function<void()> f);

// Go's os.Exit: runs the functions registered with OnExit, once each,
// flushes the C and C++ standard streams, and ends the process with status
// without running destructors of static objects, which other tasks may
// still use. Only the first call does this; a second call from another task
// waits for the end, one from inside a registered function ends the process
// at once with its own status.
[[noreturn]] void Exit(rt::Int status);

// Sets up the process once, on the first call, for the packages that write
// to pipes and sockets: SIGPIPE is ignored, so a write to a pipe or socket
// whose reader has gone fails with EPIPE instead of ending the process.
// Those packages call it before their first write; it costs one test of a
// flag after that.
void PrepareProcess();

// ---- Descriptors ----

// open(2) with the descriptor closed on exec (O_CLOEXEC; _O_NOINHERIT on
// Windows), so no child process ever inherits it; retried when a signal
// interrupts it. The descriptor, or -1 with errno set.
int OpenDescriptor(const char* path, int flags, unsigned mode);

// ---- The platform's errors ----

// An error number of the C library, as Go's syscall.Errno; its text is the
// library's message starting in lower case ("no such file or directory").
class Errno final : public rt::ErrorBase {
 public:
  explicit Errno(int number) : number_(number) {}
  int Number() const { return number_; }
  std::string Error() const override;
  const rt::Type* GoType() const override;

 private:
  int number_;
};

// An operation on one path that failed, as Go's *fs.PathError:
// "op path: cause".
class PathError final : public rt::ErrorBase {
 public:
  PathError(std::string op, std::string path, rt::error err)
      : op_(std::move(op)), path_(std::move(path)), err_(std::move(err)) {}
  const std::string& Op() const { return op_; }
  const std::string& Path() const { return path_; }
  const rt::error& Err() const { return err_; }
  std::string Error() const override;
  const rt::Type* GoType() const override;

 private:
  std::string op_;
  std::string path_;
  rt::error err_;
};

// An operation on two paths that failed, as Go's *os.LinkError:
// "op old new: cause".
class LinkError final : public rt::ErrorBase {
 public:
  LinkError(std::string op, std::string old_path, std::string new_path, rt::error err)
      : op_(std::move(op)), old_(std::move(old_path)), new_(std::move(new_path)), err_(std::move(err)) {}
  const rt::error& Err() const { return err_; }
  std::string Error() const override;
  const rt::Type* GoType() const override;

 private:
  std::string op_;
  std::string old_;
  std::string new_;
  rt::error err_;
};

// A PathError of op on path caused by the error number.
rt::error PathErrno(std::string_view op, std::string_view path, int number);

}  // namespace platform
