// A blocking first-in first-out queue for any number of producer and
// consumer tasks; Pop waits for a value.
//
//   yqueue::Queue q = yqueue::New();   // unbounded: Push never waits
//   q.Push(event);
//   rt::Any next = q.Pop();            // nil once closed and drained
//   q.Close();
//
// A queue made with a positive limit is bounded: it is a channel of that
// capacity and a Push waits while it is full. Any other queue is
// unbounded: pushed values go to a locked list that a task of the queue's
// own moves, in whole batches, into an output channel of 10000 places.
//
// After Close, Pop hands out every value the queue still holds, in the
// order pushed, and then nil without waiting; a Push after Close, or one
// waiting on a full bounded queue when Close comes, drops its value and
// reports it to the internal log. A nil pushed pops as nil, like the end.
#pragma once

#include <cstdint>
#include <memory>

#include "internal/rt/any.h"
#include "internal/rt/method.h"
#include "internal/rt/record.h"
#include "internal/rt/scalar.h"

namespace yqueue {

namespace detail {
struct QueueState;
}

// A shared handle: copies refer to the same queue. When the last copy goes
// the queue is closed and what it holds is dropped, as nothing can pop it
// any more. A default-made Queue is Go's zero record: it has no queue, and
// every operation on it panics as a nil dereference does.
class Queue {
 public:
  YX_RECORD(Queue, "github.com/yondo/yx/container/yqueue");
  Queue() = default;

  void Push(rt::Any value) const;
  rt::Any Pop() const;
  // A second call does nothing.
  void Close() const;

  // The values held: in the output channel and, for an unbounded queue,
  // in its list and on their way between the two.
  std::int64_t Len() const;
  std::int64_t Size() const { return Len(); }

  YX_METHOD(Close);
  YX_METHOD(Len);
  YX_METHOD(Pop);
  YX_METHOD(Push);
  YX_METHOD(Size);

 private:
  detail::QueueState& state() const;

  friend Queue New(rt::Int limit);
  explicit Queue(std::shared_ptr<detail::QueueState> state) : state_(std::move(state)) {}
  std::shared_ptr<detail::QueueState> state_;
};

// A bounded queue of limit places when limit is positive, else an
// unbounded one with its moving task started.
Queue New(rt::Int limit = 0);

}  // namespace yqueue
