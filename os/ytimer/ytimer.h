// Tick-driven timers: a Timer counts ticks of a fixed length on one task of
// its own and runs the jobs (entries) that are due, each run on a task of
// its own, so a slow job never holds up the others.
//
//   ytimer::Timer timer = ytimer::New({.Interval = 50 * ytime::Millisecond});
//   ytimer::Entry e = timer.Add(ctx, ytime::Second, [](const rt::Context& ctx) { Sweep(ctx); });
//   e.Stop();        // stays scheduled, skipped while stopped
//   timer.Close();   // the ticking task ends at its next tick
//
// An interval becomes a whole number of ticks (at least one: intervals
// shorter than a tick, zero or negative run every tick). The ticking task
// keeps at most one pending tick, so when it falls behind the clock ticks
// are dropped, not caught up. A job ends its own scheduling by calling
// ytimer::Exit(); any other exception raised as a Go panic leaving a job
// ends the process.
//
// Add, AddSingleton, AddOnce and SetTimeout work on the default timer,
// whose tick is the framework option yx.ytimer.interval in milliseconds
// (default 100), read once; they also take std::chrono durations.
//
// Tests that must not depend on how soon a sleeping thread wakes drive a
// timer's ticks themselves (os/ytimer/driven_timer.h).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "internal/rt/context.h"
#include "internal/rt/scalar.h"
#include "os/ytime/std_time.h"

namespace ytimer {

// Statuses of timers and entries.
inline constexpr rt::Int StatusReady = 0;  // entries only
inline constexpr rt::Int StatusRunning = 1;
inline constexpr rt::Int StatusStopped = 2;
inline constexpr rt::Int StatusClosed = -1;

// A scheduled job; every run is given the context the entry was added with.
using JobFunc = std::function<void(const rt::Context& ctx)>;

struct TimerOptions {
  // The length of one tick; zero is the default interval.
  ytime::Duration Interval{0};
  // When set, a new entry is due at the current tick, so its first run
  // comes at the next tick; otherwise it is due one interval later.
  bool Quick = false;
};

// The default interval and Quick off. Reads yx.ytimer.interval on first
// use; text that is not an integer panics with CodeInvalidConfiguration, as
// does a value of 0 or below.
TimerOptions DefaultOptions();

namespace detail {
struct TimerState;
struct EntryState;
}  // namespace detail
namespace testing {
class DrivenTimer;
}

// One scheduled job: a shared handle, copies refer to the same entry.
class Entry {
 public:
  // Runs the job once now on a task of its own: unless the entry is
  // unlimited, this uses up one run, and an entry without runs left is
  // closed instead.
  void Run() const;

  rt::Int Status() const;
  // Sets the status and returns the previous one.
  rt::Int SetStatus(rt::Int status) const;
  void Start() const { SetStatus(StatusReady); }
  void Stop() const { SetStatus(StatusStopped); }
  // A closed entry leaves the timer's queue when it is next due.
  void Close() const { SetStatus(StatusClosed); }

  // Makes the entry due one interval after the timer's current tick.
  void Reset() const;

  // A singleton entry never starts a run while its previous run goes on.
  bool IsSingleton() const;
  void SetSingleton(bool enabled) const;

  const JobFunc& Job() const;
  const rt::Context& Ctx() const;

  // Sets the runs left; an unlimited entry becomes limited.
  void SetTimes(rt::Int times) const;

 private:
  friend class Timer;
  friend class testing::DrivenTimer;
  explicit Entry(std::shared_ptr<detail::EntryState> state) : state_(std::move(state)) {}
  std::shared_ptr<detail::EntryState> state_;
};

// A timer: a shared handle to its queue and ticking task. The task keeps
// the timer alive until Close, so a timer that is dropped without Close
// goes on ticking, as its entries may still be due.
class Timer {
 public:
  // Repeated, without limit; runs of one entry may overlap.
  Entry Add(const rt::Context& ctx, ytime::Duration interval, JobFunc job) const;
  // Repeated, without limit, never overlapping.
  Entry AddSingleton(const rt::Context& ctx, ytime::Duration interval, JobFunc job) const;
  // One run.
  Entry AddOnce(const rt::Context& ctx, ytime::Duration interval, JobFunc job) const;
  // times runs, never overlapping; times of 0 or below is without limit.
  Entry AddTimes(const rt::Context& ctx, ytime::Duration interval, rt::Int times, JobFunc job) const;
  // Every setting from the call. Entries can be added to a stopped or
  // closed timer too.
  Entry AddEntry(const rt::Context& ctx, ytime::Duration interval, JobFunc job, bool is_singleton,
                 rt::Int times, rt::Int status) const;

  // The same entries added once delay has passed (by a one-run entry with
  // interval delay), so the first run comes one interval after the delay.
  // With Quick set both are due at once and the delay has no effect.
  void DelayAdd(const rt::Context& ctx, ytime::Duration delay, ytime::Duration interval,
                JobFunc job) const;
  void DelayAddSingleton(const rt::Context& ctx, ytime::Duration delay,
                         ytime::Duration interval, JobFunc job) const;
  void DelayAddOnce(const rt::Context& ctx, ytime::Duration delay, ytime::Duration interval,
                    JobFunc job) const;
  void DelayAddTimes(const rt::Context& ctx, ytime::Duration delay, ytime::Duration interval,
                     rt::Int times, JobFunc job) const;
  void DelayAddEntry(const rt::Context& ctx, ytime::Duration delay, ytime::Duration interval,
                     JobFunc job, bool is_singleton, rt::Int times, rt::Int status) const;

  // Running counts ticks and runs what is due; stopped holds the count
  // still, so entries keep the ticks they still have to wait; closed ends
  // the ticking task at its next tick and nothing runs again.
  void Start() const;
  void Stop() const;
  void Close() const;

 private:
  friend Timer New(TimerOptions options);
  friend class testing::DrivenTimer;
  explicit Timer(std::shared_ptr<detail::TimerState> state) : state_(std::move(state)) {}
  std::shared_ptr<detail::TimerState> state_;
};

// A running timer. A zero Interval is the default interval; a negative one
// panics with CodeInvalidParameter.
Timer New(TimerOptions options = {});

// The forms above, on the default timer (made on first use, never
// destroyed). SetTimeout is AddOnce without the entry.
Entry Add(const rt::Context& ctx, ytime::Duration interval, JobFunc job);
Entry AddSingleton(const rt::Context& ctx, ytime::Duration interval, JobFunc job);
Entry AddOnce(const rt::Context& ctx, ytime::Duration interval, JobFunc job);
void SetTimeout(const rt::Context& ctx, ytime::Duration delay, JobFunc job);
inline Entry Add(const rt::Context& ctx, std::chrono::nanoseconds interval, JobFunc job) {
  return Add(ctx, ytime::Duration(interval.count()), std::move(job));
}
inline Entry AddSingleton(const rt::Context& ctx, std::chrono::nanoseconds interval, JobFunc job) {
  return AddSingleton(ctx, ytime::Duration(interval.count()), std::move(job));
}
inline Entry AddOnce(const rt::Context& ctx, std::chrono::nanoseconds interval, JobFunc job) {
  return AddOnce(ctx, ytime::Duration(interval.count()), std::move(job));
}
inline void SetTimeout(const rt::Context& ctx, std::chrono::nanoseconds delay, JobFunc job) {
  SetTimeout(ctx, ytime::Duration(delay.count()), std::move(job));
}

// Ends the scheduling of the entry whose job calls it: the entry is closed
// and the run ends quietly. The signal is an exception of a type of its
// own, so no catch but the timer's takes it; called outside a job it ends
// the process.
[[noreturn]] void Exit();

}  // namespace ytimer
