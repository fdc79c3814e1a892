/*
 * Collects a child's exit status and turns it into the error that Process::Wait returns, with its
 * text.
 */
#include <string.h>
#include <sys/wait.h>

#include <cctype>
#include <cerrno>

#include "internal/platform/platform.h"
#include "internal/rt/typeof.h"
#include "os/yproc/child.h"

namespace yproc {

rt::error WaitChild(Child& child) {
  // A child can be collected only once, so later calls repeat the stored outcome.
  if (child.waited) return child.outcome;
  int status = 0;
  pid_t got;
  do {
    got = ::waitpid(child.pid, &status, 0);
  } while (got < 0 && errno == EINTR);
  child.waited = true;
  if (got < 0) {
    child.outcome = std::make_shared<platform::Errno>(errno);
  } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    child.outcome = std::make_shared<ExitError>(status);
  }
  // The streams end when the child's ends of the pipes close: with the
  // child, unless it handed them to children of its own.
  if (child.copy) {
    rt::error copy_err = child.copy->Wait();
    // A failed exit outranks a stream error, which is reported only after exit code 0.
    if (!child.outcome) child.outcome = copy_err;
  }
  return child.outcome;
}

// -1 stands for a child ended by a signal, which has no exit code.
int ExitError::ExitCode() const { return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1; }

std::string ExitError::Error() const {
  if (WIFSIGNALED(status_)) return "signal: " + SignalName(WTERMSIG(status_));
  return "exit status " + std::to_string(ExitCode());
}

const rt::Type* ExitError::GoType() const { return rt::ErrorTypeOf<ExitError>("*exec.ExitError"); }

std::string SignalName(int number) {
  const char* text = ::sigdescr_np(number);
  if (text == nullptr) return "signal " + std::to_string(number);
  std::string name = text;
  // The system's text "Killed" becomes "killed", as in "signal: killed".
  name[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
  return name;
}

}  // namespace yproc
