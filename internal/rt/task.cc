#include "internal/rt/task.h"

#include <cxxabi.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "internal/rt/panic.h"
#include "internal/rt/stack.h"

namespace rt {
namespace {

// A thread waiting for its next task; it lives on that thread's stack.
struct IdleThread {
  std::condition_variable wake;
  std::function<void()> task;
};

struct TaskState {
  std::mutex mu;
  std::vector<IdleThread*> idle;  // the most recently idle last, reused first
  std::int64_t total = 0;
};

TaskState& State() {
  static TaskState* const state = new TaskState();
  return *state;
}

// Runs task, then every task handed to this thread, until the thread has
// been idle for kTaskIdleTime. Nothing here catches: see task.h.
void Serve(std::function<void()> task) {
  TaskState& s = State();
  IdleThread self;
  for (;;) {
    task();
    task = nullptr;  // the task's captures go before the thread idles
    std::unique_lock lock(s.mu);
    s.idle.push_back(&self);
    if (!self.wake.wait_for(lock, kTaskIdleTime, [&] { return self.task != nullptr; })) {
      std::erase(s.idle, &self);
      --s.total;
      return;
    }
    task = std::move(self.task);
    self.task = nullptr;
  }
}

std::string CurrentExceptionText(const std::exception_ptr& current) {
  try {
    std::rethrow_exception(current);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
  }
  const std::type_info* type = abi::__cxa_current_exception_type();
  if (type == nullptr) return "unknown exception";
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(type->name(), nullptr, nullptr, &status),
                                                   &std::free);
  return std::string("exception of type ") + (status == 0 ? name.get() : type->name());
}

// The frames of the calling thread with source information, leaving out
// this file's and the tool chain's own.
std::string StackText() {
  std::array<std::uintptr_t, 64> pcs;
  const int n = CaptureStack(pcs.data(), static_cast<int>(pcs.size()), 0);
  std::string text;
  for (int i = 0; i < n; ++i) {
    for (const StackFrame& f : ResolveStack(pcs[static_cast<std::size_t>(i)])) {
      if (f.file.ends_with("/internal/rt/task.cc") || f.file.starts_with(ToolchainRootForFilter())) continue;
      text += f.function.empty() ? "???" : f.function;
      text += "\n\t" + f.file + ":" + std::to_string(f.line) + "\n";
    }
  }
  return text;
}

std::terminate_handler previous_terminate = nullptr;

// Called by std::terminate where an exception found no handler, before any
// unwinding: reports it as Go reports an unrecovered panic.
[[noreturn]] void ReportUnrecovered() {
  const std::exception_ptr current = std::current_exception();
  if (!current) {
    if (previous_terminate != nullptr) previous_terminate();
    std::abort();
  }
  const std::string report = "panic: " + CurrentExceptionText(current) + "\n\n" + StackText();
  for (std::string_view rest = report; !rest.empty();) {
    const ssize_t n = ::write(STDERR_FILENO, rest.data(), rest.size());
    if (n <= 0) break;
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  ::_exit(2);
}

void InstallReport() {
  static std::once_flag once;
  std::call_once(once, [] { previous_terminate = std::set_terminate(ReportUnrecovered); });
}

}  // namespace

void Go(std::function<void()> f) {
  InstallReport();
  TaskState& s = State();
  {
    std::lock_guard lock(s.mu);
    if (!s.idle.empty()) {
      IdleThread* t = s.idle.back();
      s.idle.pop_back();
      t->task = std::move(f);
      t->wake.notify_one();  // under the lock: the thread may end right after it is released
      return;
    }
    ++s.total;
  }
  try {
    std::thread(Serve, std::move(f)).detach();
  } catch (...) {
    std::lock_guard lock(s.mu);
    --s.total;
    throw;
  }
}

TaskThreads CountTaskThreads() {
  TaskState& s = State();
  std::lock_guard lock(s.mu);
  return {s.total, static_cast<std::int64_t>(s.idle.size())};
}

}  // namespace rt
