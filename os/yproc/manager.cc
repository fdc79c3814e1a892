/*
 * Keeps a table of processes by pid and applies waiting, killing and signalling to all of them.
 * The table is guarded by mu_, shared for lookups and exclusive for changes. Group operations work
 * on a copy of the table's pointers, so mu_ is not held while they wait or signal.
 */
#include <signal.h>

#include <cerrno>
#include <mutex>

#include "errors/yerror/yerror.h"
#include "os/yproc/child.h"
#include "os/yproc/yproc.h"

namespace yproc {
namespace {

// The signal's name as Go prints it.
std::string_view SignalText(platform::Signal sig) {
  switch (sig) {
    case platform::Signal::Hangup:
      return "hangup";
    case platform::Signal::Interrupt:
      return "interrupt";
    case platform::Signal::Quit:
      return "quit";
    case platform::Signal::Kill:
      return "killed";
    case platform::Signal::Terminate:
      return "terminated";
  }
  return "";
}

}  // namespace

// The shared_ptr must own the manager for weak_from_this to give its processes a usable back
// reference.
rt::Ptr<Manager> Manager::New() { return rt::Ptr<Manager>(std::shared_ptr<Manager>(new Manager())); }

// The process is not in the table yet; Register adds it under its pid.
ProcessPtr Manager::NewProcess(std::string_view path, const rt::Strings& args, const rt::Strings& env) {
  ProcessPtr p = yproc::NewProcess(path, args, env);
  p->Manager = weak_from_this();
  return p;
}

void Manager::Register(rt::Int pid, ProcessPtr process) {
  std::unique_lock lock(mu_);
  // Replaces an existing entry for the pid, whereas AddProcess keeps it.
  processes_[pid] = std::move(process);
}

void Manager::AddProcess(rt::Int pid) {
  if (GetProcess(pid)) return;
  // Signal 0 delivers nothing and only checks the pid. Only ESRCH means no such process; with
  // EPERM it exists and is still added.
  if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return;
  auto p = rt::New<Process>();
  p->Manager = weak_from_this();
  p->AdoptRunning(pid);
  std::unique_lock lock(mu_);
  // Another thread may have added the pid since the lookup above; emplace then keeps that entry.
  processes_.emplace(pid, std::move(p));
}

ProcessPtr Manager::GetProcess(rt::Int pid) const {
  std::shared_lock lock(mu_);
  auto it = processes_.find(pid);
  return it == processes_.end() ? nullptr : it->second;
}

void Manager::RemoveProcess(rt::Int pid) {
  std::unique_lock lock(mu_);
  processes_.erase(pid);
}

void Manager::Clear() {
  std::unique_lock lock(mu_);
  processes_.clear();
}

std::vector<rt::Int> Manager::Pids() const {
  std::shared_lock lock(mu_);
  std::vector<rt::Int> out;
  out.reserve(processes_.size());
  for (const auto& entry : processes_) out.push_back(entry.first);
  return out;
}

std::vector<ProcessPtr> Manager::Processes() const {
  std::shared_lock lock(mu_);
  std::vector<ProcessPtr> out;
  out.reserve(processes_.size());
  for (const auto& entry : processes_) out.push_back(entry.second);
  return out;
}

rt::Int Manager::Size() const {
  std::shared_lock lock(mu_);
  return static_cast<std::int64_t>(processes_.size());
}

void Manager::WaitAll() {
  // Processes registered after this copy is taken are not waited for.
  for (const ProcessPtr& p : Processes()) {
    [[maybe_unused]] const rt::error ignored = p->Wait();
  }
}

rt::error Manager::KillAll() {
  for (const ProcessPtr& p : Processes()) {
    // The first error ends the loop, leaving the remaining processes without a kill from this
    // call.
    if (rt::error err = p->Kill()) return err;
  }
  return nullptr;
}

rt::error Manager::SignalAll(platform::Signal sig) {
  for (const ProcessPtr& p : Processes()) {
    if (rt::error err = p->Signal(sig)) {
      return yerror::Wrapf(err, "send signal to process failed for pid \"%d\" with signal \"%s\"", p->Pid(),
                           SignalText(sig));
    }
  }
  return nullptr;
}

}  // namespace yproc
