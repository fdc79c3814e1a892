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
#include "internal/rt/runtime_error.h"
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
};

namespace {

// The moving task of an unbounded queue: batches from the list into the
// output channel until the list is closed and empty (or discarded).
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

QueueState& Queue::state() const {
  if (!state_) rt::PanicNilDereference();
  return *state_;
}

void Queue::Push(rt::Any value) const {
  QueueState& q = state();
  if (!q.backlog) {
    if (!q.out.Put(value)) detail::ReportDropped(value);
    return;
  }
  if (!q.backlog->Push(value)) detail::ReportDropped(value);
}

rt::Any Queue::Pop() const {
  std::optional<rt::Any> value = state().out.Take();
  return value ? std::move(*value) : rt::Any();
}

void Queue::Close() const {
  QueueState& q = state();
  if (q.backlog) {
    q.backlog->Close();
  } else {
    q.out.Close();
  }
}

// Of an unbounded queue: the values pushed less those popped. Taken is read
// first: every pop it counts follows its push, so the difference is never
// below zero.
std::int64_t Queue::Len() const {
  QueueState& q = state();
  if (!q.backlog) return q.out.Len();
  const std::int64_t taken = q.out.Taken();
  return q.backlog->Pushed() - taken;
}

}  // namespace yqueue
