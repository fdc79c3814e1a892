/*
 * Counts ticks and starts the entries due at each count. AddEntry turns an interval into whole
 * ticks and queues the entry; the ticking task then calls HandleTick at each interval, which
 * raises the count and goes through the queue when something is due. The count, the status and the
 * queue live in one TimerState, shared by the handles, the ticking task and, weakly, the entries.
 * The Add and DelayAdd forms only fix the arguments of AddEntry and DelayAddEntry.
 */
#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "internal/rt/panic.h"
#include "internal/rt/task.h"
#include "os/ytimer/state.h"
#include "os/ytimer/ytimer.h"

namespace ytimer {
namespace {

using detail::EntryState;
using detail::TimerState;

// Runs everything due at tick count k; the number of runs started. An
// entry that is not due yet goes back and ends the round; a closed entry
// stays out.
std::int64_t ProcessDue(TimerState& timer, std::int64_t k) {
  std::int64_t started = 0;
  while (std::shared_ptr<EntryState> entry = timer.queue.Pop()) {
    // Reset moves next_ticks without touching the heap, so this can be later than the tick the
    // entry was queued under. An entry queued for tick 10 and reset at tick 5 with ten ticks is
    // popped at 10 and goes back under 15.
    const std::int64_t next = entry->next_ticks.load();
    if (k < next) {
      timer.queue.Push(std::move(entry), next);
      break;
    }
    started += detail::CheckAndRun(entry, k) ? 1 : 0;
    // Checked after CheckAndRun, because an entry with no runs left is closed there and must not
    // be queued again.
    if (entry->status.load() != StatusClosed) {
      // Read before the push, as the move may empty the pointer before another argument is
      // evaluated. CheckAndRun has set next_ticks to at least k + 1, so the entry does not come up
      // twice in one round.
      const std::int64_t due = entry->next_ticks.load();
      timer.queue.Push(std::move(entry), due);
    }
  }
  return started;
}

// The ticking task. Ticks are due at whole intervals from the start; one
// that passed while a tick was being handled is handled at once, any more
// are dropped, as a ticker holding at most one pending tick does.
void Tick(const std::shared_ptr<TimerState>& timer) {
  using Clock = std::chrono::steady_clock;
  const std::chrono::nanoseconds interval(std::int64_t{timer->options.Interval});
  Clock::time_point next = Clock::now() + interval;
  for (;;) {
    std::this_thread::sleep_until(next);
    if (detail::HandleTick(*timer) < 0) return;
    next += interval;
    const Clock::time_point now = Clock::now();
    // The division rounds down to whole intervals, which keeps next on the original grid. With a
    // 100ms interval, next at 200 and now at 450, next becomes 400: that tick is handled at once,
    // those at 200 and 300 are dropped, and the following one is due at 500.
    if (now > next) next += (now - next) / interval * interval;
  }
}

}  // namespace

namespace detail {

std::shared_ptr<TimerState> NewTimerState(TimerOptions options) {
  // Only Interval is taken from the defaults, so the caller's Quick is kept.
  if (std::int64_t{options.Interval} == 0) options.Interval = DefaultOptions().Interval;
  if (options.Interval < 0) {
    rt::Throw(yerror::NewCodef(ycode::CodeInvalidParameter, "invalid timer interval %d: a tick must be above 0",
                               std::int64_t{options.Interval}));
  }
  return std::make_shared<TimerState>(options);
}

std::int64_t HandleTick(TimerState& timer) {
  const std::int64_t status = timer.status.load();
  if (status == StatusClosed) return -1;
  if (status != StatusRunning) return 0;
  // fetch_add returns the old count, so the first tick is 1. Returning above while stopped leaves
  // the count where it was.
  const std::int64_t k = timer.ticks.fetch_add(1) + 1;
  return k >= timer.queue.NextDue() ? ProcessDue(timer, k) : 0;
}

}  // namespace detail

Timer New(TimerOptions options) {
  // A negative interval panics here, before any task has been started.
  std::shared_ptr<TimerState> state = detail::NewTimerState(options);
  rt::Go([state] { Tick(state); });
  return Timer(std::move(state));
}

Entry Timer::AddEntry(const rt::Context& ctx, ytime::Duration interval, JobFunc job, bool is_singleton,
                      rt::Int times, rt::Int status) const {
  auto entry = std::make_shared<EntryState>();
  entry->job = std::move(job);
  entry->ctx = ctx;
  entry->timer = state_;
  // The division drops the remainder: 250ms on a 100ms tick is 2 ticks, and 5ms on a 20ms tick is
  // 0, raised to 1.
  entry->ticks = std::max<std::int64_t>(interval / state_->options.Interval, 1);
  entry->times.store(times);
  // An unlimited entry never has its times counted down, so a later SetTimes starts from exactly
  // the number it is given.
  entry->infinite.store(times <= 0);
  entry->status.store(status);
  entry->singleton.store(is_singleton);
  const std::int64_t now = state_->ticks.load();
  const std::int64_t due = state_->options.Quick ? now : now + entry->ticks;
  entry->next_ticks.store(due);
  // Pushed last, since the ticking task can pop the entry as soon as it is queued and needs its
  // fields set.
  state_->queue.Push(entry, due);
  return Entry(std::move(entry));
}

Entry Timer::Add(const rt::Context& ctx, ytime::Duration interval, JobFunc job) const {
  return AddEntry(ctx, interval, std::move(job), false, -1, StatusReady);
}

Entry Timer::AddSingleton(const rt::Context& ctx, ytime::Duration interval, JobFunc job) const {
  return AddEntry(ctx, interval, std::move(job), true, -1, StatusReady);
}

Entry Timer::AddOnce(const rt::Context& ctx, ytime::Duration interval, JobFunc job) const {
  // After its run the entry stays queued for one more interval; at that tick RunEntry finds no run
  // left and closes it.
  return AddEntry(ctx, interval, std::move(job), true, 1, StatusReady);
}

Entry Timer::AddTimes(const rt::Context& ctx, ytime::Duration interval, rt::Int times, JobFunc job) const {
  return AddEntry(ctx, interval, std::move(job), true, times, StatusReady);
}

void Timer::DelayAddEntry(const rt::Context& ctx, ytime::Duration delay, ytime::Duration interval,
                          JobFunc job, bool is_singleton, rt::Int times, rt::Int status) const {
  // The once-entry stays in the queue of a timer closed before it is
  // dropped, so it must not keep its timer alive.
  const std::weak_ptr<TimerState> weak = state_;
  // The job is held by the lambda and copied into the new entry, whose interval is counted from
  // the tick count at the time this runs.
  AddOnce(ctx, delay, [weak, interval, job = std::move(job), is_singleton, times, status](const rt::Context& c) {
    if (std::shared_ptr<TimerState> timer = weak.lock()) {
      Timer(std::move(timer)).AddEntry(c, interval, job, is_singleton, times, status);
    }
  });
}

void Timer::DelayAdd(const rt::Context& ctx, ytime::Duration delay, ytime::Duration interval,
                     JobFunc job) const {
  DelayAddEntry(ctx, delay, interval, std::move(job), false, -1, StatusReady);
}

void Timer::DelayAddSingleton(const rt::Context& ctx, ytime::Duration delay,
                              ytime::Duration interval, JobFunc job) const {
  DelayAddEntry(ctx, delay, interval, std::move(job), true, -1, StatusReady);
}

void Timer::DelayAddOnce(const rt::Context& ctx, ytime::Duration delay, ytime::Duration interval,
                         JobFunc job) const {
  DelayAddEntry(ctx, delay, interval, std::move(job), true, 1, StatusReady);
}

void Timer::DelayAddTimes(const rt::Context& ctx, ytime::Duration delay, ytime::Duration interval,
                          rt::Int times, JobFunc job) const {
  DelayAddEntry(ctx, delay, interval, std::move(job), true, times, StatusReady);
}

void Timer::Start() const { state_->status.store(StatusRunning); }

void Timer::Stop() const { state_->status.store(StatusStopped); }

void Timer::Close() const { state_->status.store(StatusClosed); }

}  // namespace ytimer
