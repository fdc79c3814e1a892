// What a Timer and an Entry hold, shared by the package's sources.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "os/ytimer/entry_queue.h"
#include "os/ytimer/ytimer.h"

namespace ytimer::detail {

struct TimerState {
  explicit TimerState(TimerOptions o) : options(o) {}

  EntryQueue queue;
  std::atomic<std::int64_t> status{StatusRunning};
  std::atomic<std::int64_t> ticks{0};  // counted while running, from 0
  const TimerOptions options;
};

struct EntryState {
  JobFunc job;
  rt::Context ctx;
  std::weak_ptr<TimerState> timer;
  std::int64_t ticks = 1;  // the interval in ticks, at least 1
  std::atomic<std::int64_t> times{0};
  std::atomic<bool> infinite{false};
  std::atomic<std::int64_t> status{StatusReady};
  std::atomic<bool> singleton{false};
  std::atomic<std::int64_t> next_ticks{0};
};

// A timer with the options checked (a zero Interval the default one) and
// no ticking task.
std::shared_ptr<TimerState> NewTimerState(TimerOptions options);
// Handles one tick as the ticking task does: the number of runs it
// started, or -1 when the timer is closed and its ticking ends.
std::int64_t HandleTick(TimerState& timer);

// At tick count k: when the entry is due, reschedules it ticks later and
// starts a run as its status and singleton flag allow; whether it did.
bool CheckAndRun(const std::shared_ptr<EntryState>& entry, std::int64_t k);
// Uses up one run (closing the entry when none is left) and starts it;
// whether it did.
bool RunEntry(const std::shared_ptr<EntryState>& entry);

}  // namespace ytimer::detail
