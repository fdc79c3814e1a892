/*
 * Sends signals to other processes and prepares this one for writing to pipes and sockets. On
 * POSIX a portable signal is first mapped to the host's number; Windows can only terminate, and
 * needs no preparation.
 */
#include "internal/platform/platform.h"
#include "internal/platform/signal_source.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>

#include <cerrno>
#endif

namespace platform {

#ifdef _WIN32

rt::error Kill(rt::Int pid, Signal sig) {
  if (sig != Signal::Kill) return rt::NewError("not supported by windows");
  HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(pid));
  if (process == nullptr) return rt::NewError("OpenProcess: error " + std::to_string(GetLastError()));
  const bool ok = TerminateProcess(process, 1);
  // Read before CloseHandle, which may change the last error.
  const DWORD code = GetLastError();
  CloseHandle(process);
  if (!ok) return rt::NewError("TerminateProcess: error " + std::to_string(code));
  return nullptr;
}

void PrepareProcess() {}

#else

int detail::SignalNumber(Signal sig) {
  switch (sig) {
    case Signal::Hangup:
      return SIGHUP;
    case Signal::Interrupt:
      return SIGINT;
    case Signal::Quit:
      return SIGQUIT;
    case Signal::Kill:
      return SIGKILL;
    case Signal::Terminate:
      return SIGTERM;
  }
  // Reached only for a value outside the enumeration.
  return SIGTERM;
}

rt::error Kill(rt::Int pid, Signal sig) {
  if (::kill(static_cast<pid_t>(pid), detail::SignalNumber(sig)) != 0) return std::make_shared<Errno>(errno);
  return nullptr;
}

void PrepareProcess() {
  // A function-local static is initialized once even when threads arrive together; the others wait
  // until SIGPIPE is ignored. The value itself is not used.
  [[maybe_unused]] static const bool prepared = [] {
    ::signal(SIGPIPE, SIG_IGN);
    return true;
  }();
}

#endif

}  // namespace platform
