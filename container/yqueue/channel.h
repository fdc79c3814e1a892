// A channel: a first-in first-out queue of values between tasks with a
// fixed capacity. A put waits while it is full, a take while it is empty.
// Once closed, a take returns the values still held, in order, and then
// nil at once; a put is refused.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "container/yqueue/ring.h"
#include "internal/rt/any.h"

namespace yqueue::detail {

class Channel {
 public:
  // A put that waits for room is woken once wake_room places are free, so
  // a putter of many values (see PutAll) is not woken for every take.
  Channel(std::size_t capacity, std::size_t wake_room);

  // Moves the value in; false, with the value left where it is, when the
  // channel is closed before it could be put.
  bool Put(rt::Any& value);
  // Puts the values in order, as many at a time as there is room for, and
  // empties values; false when the channel is closed first (the values not
  // put are dropped).
  bool PutAll(std::vector<rt::Any>& values);

  // The value at the head; none once the channel is closed and empty.
  std::optional<rt::Any> Take();

  void Close();
  // Closes the channel and drops the values it holds.
  void Discard();

  std::int64_t Len() const;
  // The values taken so far.
  std::int64_t Taken() const { return taken_.load(std::memory_order_acquire); }

 private:
  // Waits, holding lock, until there is room or the channel is closed.
  void WaitForRoom(std::unique_lock<std::mutex>& lock);
  // Releases lock and wakes takers for the put values.
  void WakeTakers(std::unique_lock<std::mutex>& lock, std::size_t put);

  const std::size_t wake_room_;
  mutable std::mutex mu_;
  std::condition_variable can_take_;
  std::condition_variable can_put_;
  std::size_t waiting_takers_ = 0;
  std::size_t waiting_putters_ = 0;
  bool closed_ = false;
  Ring ring_;
  // Written under mu_ only; read without it.
  std::atomic<std::int64_t> taken_{0};
};

}  // namespace yqueue::detail
