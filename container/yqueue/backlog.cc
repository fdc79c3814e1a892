/*
 * Producers append under a mutex and the one taker swaps the whole vector out, so a batch costs
 * one lock however long it is.
 */
#include "container/yqueue/backlog.h"

#include <utility>

namespace yqueue::detail {

bool Backlog::Push(rt::Any& value) {
  std::unique_lock lock(mu_);
  if (closed_) return false;
  values_.push_back(std::move(value));
  // A load and a store do for an increment here, as mu_ admits one writer at a time.
  pushed_.store(pushed_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
  // Only the first push after the taker fell asleep wakes it.
  const bool wake = std::exchange(taker_asleep_, false);
  lock.unlock();
  if (wake) can_take_.notify_one();
  return true;
}

bool Backlog::TakeAll(std::vector<rt::Any>& batch) {
  std::unique_lock lock(mu_);
  while (values_.empty() && !closed_) {
    taker_asleep_ = true;
    can_take_.wait(lock);
  }
  if (values_.empty()) return false;
  // The caller's empty vector becomes the new list, so its capacity is reused.
  batch.swap(values_);
  return true;
}

void Backlog::Close() {
  {
    std::lock_guard lock(mu_);
    closed_ = true;
  }
  can_take_.notify_all();
}

void Backlog::Discard() {
  std::vector<rt::Any> dropped;  // destroyed after the lock is released
  {
    std::lock_guard lock(mu_);
    closed_ = true;
    dropped.swap(values_);
  }
  // A sleeping taker wakes to an empty, closed list and returns false.
  can_take_.notify_all();
}

}  // namespace yqueue::detail
