#include <utility>

#include "errors/yerror/yerror.h"
#include "internal/rt/panic.h"
#include "internal/rt/task.h"
#include "os/ytimer/state.h"
#include "os/ytimer/ytimer.h"

namespace ytimer {
namespace {

// Raised by Exit. Of no other type and caught only around a job, so that
// no catch of Panic, std::exception or anything else takes it.
struct ExitSignal {};

// Calls the job. A panic leaving it goes on as an error that carries a
// stack: the error itself when it has one, else a new error around the
// value.
void CallJob(const detail::EntryState& e) {
  try {
    e.job(e.ctx);
  } catch (const rt::Panic& p) {
    const rt::error err = p.value().AsError();
    if (err && yerror::HasStack(err)) throw;
    rt::Throw(yerror::Newf("exception recovered: %+v", p.value()));
  }
}

}  // namespace

void Exit() { throw ExitSignal{}; }

namespace detail {

bool RunEntry(const std::shared_ptr<EntryState>& entry) {
  if (!entry->infinite.load() && entry->times.fetch_sub(1) <= 0) {
    entry->status.store(StatusClosed);
    return false;
  }
  rt::GoCatching<ExitSignal>(
      [entry] {
        CallJob(*entry);
        std::int64_t running = StatusRunning;
        entry->status.compare_exchange_strong(running, StatusReady);
      },
      [entry](const ExitSignal&) { entry->status.store(StatusClosed); });
  return true;
}

bool CheckAndRun(const std::shared_ptr<EntryState>& entry, std::int64_t k) {
  if (k < entry->next_ticks.load()) return false;
  entry->next_ticks.store(k + entry->ticks);
  switch (entry->status.load()) {
    case StatusReady: {
      std::int64_t ready = StatusReady;
      if (!entry->status.compare_exchange_strong(ready, StatusRunning)) return false;
      break;
    }
    case StatusRunning:
      if (entry->singleton.load()) return false;
      break;
    case StatusStopped:
    case StatusClosed:
      return false;
    default:
      break;
  }
  return RunEntry(entry);
}

}  // namespace detail

void Entry::Run() const { (void)detail::RunEntry(state_); }

rt::Int Entry::Status() const { return state_->status.load(); }

rt::Int Entry::SetStatus(rt::Int status) const { return state_->status.exchange(status); }

void Entry::Reset() const {
  if (const std::shared_ptr<detail::TimerState> timer = state_->timer.lock()) {
    state_->next_ticks.store(timer->ticks.load() + state_->ticks);
  }
}

bool Entry::IsSingleton() const { return state_->singleton.load(); }

void Entry::SetSingleton(bool enabled) const { state_->singleton.store(enabled); }

const JobFunc& Entry::Job() const { return state_->job; }

const rt::Context& Entry::Ctx() const { return state_->ctx; }

void Entry::SetTimes(rt::Int times) const {
  state_->times.store(times);
  state_->infinite.store(false);
}

}  // namespace ytimer
