/*
 * Drives a timer by hand: the state is built without a ticking task, so the count moves only when
 * the owner calls Tick.
 */
#include "os/ytimer/driven_timer.h"

#include "os/ytimer/state.h"

namespace ytimer::testing {

DrivenTimer::DrivenTimer(TimerOptions options) : timer_(detail::NewTimerState(options)) {}

rt::Int DrivenTimer::Tick() const { return detail::HandleTick(*timer_.state_); }

std::vector<Entry> DrivenTimer::Entries() const {
  std::vector<Entry> entries;
  for (auto& state : timer_.state_->queue.Snapshot()) entries.push_back(Entry(std::move(state)));
  return entries;
}

}  // namespace ytimer::testing
