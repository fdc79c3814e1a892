// Tasks: Go's goroutines, each running on a thread of its own that is kept
// for reuse.
//
//   rt::Go([conn] { Serve(conn); });
//
// Go starts a function at once: on a thread left idle by an earlier task
// when there is one, else on a new thread, so a task never waits behind a
// busy one. A thread that stays idle for kTaskIdleTime ends.
//
// An exception that leaves a task ends the process as an unrecovered Go
// panic does: "panic: ", the exception's text and the stack where it was
// thrown go to standard error, and the exit status is 2. Nothing catches the
// exception on its way out of the task, so the search for a handler finds
// none and the process ends before anything unwinds; that is why the stack
// is still the thrower's. The report is the process's terminate handler from
// the first Go on, for every thread.
//
// A task that ends by a signal of its own (a timer job ending its own
// scheduling, a watch callback removing itself) uses GoCatching with the
// signal's private type: it catches exactly that type, and every other
// exception still ends the process with its stack. Code inside a task must
// likewise catch only what it recovers from; catching and rethrowing moves
// the reported stack to the rethrow.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <utility>

namespace rt {

inline constexpr std::chrono::seconds kTaskIdleTime{30};

void Go(std::function<void()> f);

// Go(f), with a Signal leaving f given to recovered (which runs in the task)
// instead of ending the process.
template <class Signal, class F, class R>
void GoCatching(F f, R recovered) {
  Go([f = std::move(f), recovered = std::move(recovered)]() mutable {
    try {
      f();
    } catch (const Signal& signal) {
      recovered(signal);
    }
  });
}

// The threads tasks run on: all of them, and those idle.
struct TaskThreads {
  std::int64_t total = 0;
  std::int64_t idle = 0;
};
TaskThreads CountTaskThreads();

}  // namespace rt
