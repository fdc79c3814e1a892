// The values pushed to an unbounded queue and not yet moved to its output
// channel, oldest first. Producers append and never wait; the queue's
// moving task takes everything there is at once and sleeps while there is
// nothing, woken by the first value pushed after it fell asleep.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "internal/rt/any.h"

namespace yqueue::detail {

class Backlog {
 public:
  // Moves the value in; false, with the value left where it is, once the
  // backlog is closed.
  bool Push(rt::Any& value);

  // Waits until values are there and swaps them all into batch, which must
  // be empty; after Close it returns the values still there without
  // waiting, and false once none are left.
  bool TakeAll(std::vector<rt::Any>& batch);

  // The values pushed so far.
  std::int64_t Pushed() const { return pushed_.load(std::memory_order_acquire); }

  void Close();
  // Closes the backlog and drops the values it holds.
  void Discard();

 private:
  std::mutex mu_;
  std::condition_variable can_take_;
  bool taker_asleep_ = false;
  bool closed_ = false;
  std::vector<rt::Any> values_;
  // Written under mu_ only; read without it.
  std::atomic<std::int64_t> pushed_{0};
};

}  // namespace yqueue::detail
