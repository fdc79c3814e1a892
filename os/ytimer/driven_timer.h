// A timer whose ticks come from its owner instead of a clock, for tests
// whose verdict must not depend on how soon a sleeping thread wakes. Each
// Tick is one tick of the ticking task, handled at once on the caller's
// thread; the runs it starts still go on tasks of their own.
//
//   ytimer::testing::DrivenTimer t({.Interval = 100 * ytime::Millisecond});
//   t->AddOnce(ctx, 250 * ytime::Millisecond, job);
//   t.Tick();  // 0: nothing due yet
//   t.Tick();  // 1: the run started
#pragma once

#include <vector>

#include "internal/rt/scalar.h"
#include "os/ytimer/ytimer.h"

namespace ytimer::testing {

class DrivenTimer {
 public:
  // The options as for New (a zero Interval is the default one).
  explicit DrivenTimer(TimerOptions options = {});

  const Timer& timer() const { return timer_; }
  const Timer* operator->() const { return &timer_; }

  // One tick: the number of runs it started, or -1 when the timer is
  // closed.
  rt::Int Tick() const;
  // The entries in the timer's queue (closed ones not yet dropped
  // included), in no particular order.
  std::vector<Entry> Entries() const;

 private:
  Timer timer_;
};

}  // namespace ytimer::testing
