// Catching the host's signals. POSIX: a handler writes the signal's number
// to a pipe (the one thing a handler may safely do) and one never-ending
// task reads the pipe and delivers. Windows: the console's control handler
// runs on a thread of its own and delivers directly.
#include "internal/platform/signal_source.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <thread>
#endif

namespace platform::detail {

#ifdef _WIN32

namespace {

BOOL WINAPI OnConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      return DeliverSignal(Signal::Interrupt) ? TRUE : FALSE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      return DeliverSignal(Signal::Terminate) ? TRUE : FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

// One handler serves every signal; it declines the events nobody receives,
// which then have their default effect.
void StartCatching(Signal) {
  [[maybe_unused]] static const bool installed = SetConsoleCtrlHandler(OnConsoleEvent, TRUE) != 0;
}

void StopCatching(Signal) {}

#else

namespace {

// The pipe's writing end, read by the handler.
std::atomic<int> pipe_writer{-1};

void OnSignal(int number) {
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(number);
  // A full pipe drops the signal, as a full receiver does.
  [[maybe_unused]] const ssize_t n = ::write(pipe_writer.load(std::memory_order_relaxed), &byte, 1);
  errno = saved;
}

void ReadSignals(int reader) {
  unsigned char bytes[64];
  for (;;) {
    const ssize_t n = ::read(reader, bytes, sizeof bytes);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the writing end never closes: this is a broken pipe
    for (ssize_t i = 0; i < n; ++i) {
      for (std::size_t k = 0; k < kSignalKinds; ++k) {
        if (SignalNumber(static_cast<Signal>(k)) == bytes[i]) DeliverSignal(static_cast<Signal>(k));
      }
    }
  }
}

// Makes the pipe and starts its reader at the first use; whether that
// worked.
bool StartReader() {
  static const bool started = [] {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    // Only the handler's end must never block.
    ::fcntl(fds[1], F_SETFL, ::fcntl(fds[1], F_GETFL) | O_NONBLOCK);
    pipe_writer.store(fds[1]);
    std::thread(ReadSignals, fds[0]).detach();
    return true;
  }();
  return started;
}

// The dispositions the signals had before they were caught.
std::array<struct sigaction, kSignalKinds> earlier;

}  // namespace

void StartCatching(Signal sig) {
  if (!StartReader()) return;  // without the pipe the default effect stays
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SignalNumber(sig), &action, &earlier[static_cast<std::size_t>(sig)]);
}

void StopCatching(Signal sig) {
  if (StartReader()) ::sigaction(SignalNumber(sig), &earlier[static_cast<std::size_t>(sig)], nullptr);
}

#endif

}  // namespace platform::detail
