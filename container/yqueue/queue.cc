#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "container/yqueue/backlog.h"
#include "container/yqueue/channel.h"
#include "container/yqueue/yqueue.h"
#include "internal/intlog/intlog.h"
#include "internal/rt/task.h"

namespace yqueue {
namespace detail {
namespace {

// The output channel of an unbounded queue; the moving task, waiting for
// room in it, is woken once half of it is free.
constexpr std::size_t kDefaultQueueSize = 10000;
constexpr std::size_t kMoverWakeRoom = kDefaultQueueSize / 2;

}  // namespace

struct QueueState {
  explicit QueueState(std::int64_t limit)
      : out(limit > 0 ? static_cast<std::size_t>(limit) : kDefaultQueueSize, limit > 0 ? 1 : kMoverWakeRoom) {
    if (limit <= 0) backlog.emplace();
  }

  Channel out;
  std::optional<Backlog> backlog;  // unbounded only
  // Unbounded only: the values pushed and not yet popped. Counted before
  // the push, so a pop never sees it below the values it takes from.
  std::atomic<std::int64_t> held{0};
};

namespace {

void MoveBacklog(QueueState& q) {
  std::vector<rt::Any> batch;
  while (q.backlog->TakeAll(batch)) {
    if (!q.out.PutAll(batch)) return;
  }
  q.out.Close();
}

void ReportDropped(const rt::Any& value) {
  intlog::Printf(rt::Background(), "value pushed to a closed queue is dropped: %v", value);
}

}  // namespace
}  // namespace detail

using detail::QueueState;

Queue New(rt::Int limit) {
  auto state = std::make_shared<QueueState>(limit);
  if (!state->backlog) return Queue(std::move(state));
  rt::Go([state] { detail::MoveBacklog(*state); });
  // The callers' handles share one owner; when the last goes, the moving
  // task is released from its wait and ends, which frees the state.
  QueueState* const raw = state.get();
  return Queue(std::shared_ptr<QueueState>(raw, [state = std::move(state)](QueueState* q) {
    q->backlog->Discard();
    q->out.Discard();
  }));
}

void Queue::Push(rt::Any value) const {
  if (!state_->backlog) {
    if (!state_->out.Put(value)) detail::ReportDropped(value);
    return;
  }
  state_->held.fetch_add(1);
  if (!state_->backlog->Push(value)) {
    state_->held.fetch_sub(1);
    detail::ReportDropped(value);
  }
}

rt::Any Queue::Pop() const {
  std::optional<rt::Any> value = state_->out.Take();
  if (!value) return rt::Any();
  if (state_->backlog) state_->held.fetch_sub(1);
  return std::move(*value);
}

void Queue::Close() const {
  if (state_->backlog) {
    state_->backlog->Close();
  } else {
    state_->out.Close();
  }
}

std::int64_t Queue::Len() const { return state_->backlog ? state_->held.load() : state_->out.Len(); }

}  // namespace yqueue
