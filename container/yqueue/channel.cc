#include "container/yqueue/channel.h"

#include <algorithm>
#include <utility>

namespace yqueue::detail {
namespace {

// PutAll moves at most this many values per hold of the lock, so takers
// are not kept waiting behind a long batch.
constexpr std::size_t kMaxPutAtOnce = 256;

}  // namespace

Channel::Channel(std::size_t capacity, std::size_t wake_room)
    : wake_room_(std::clamp<std::size_t>(wake_room, 1, capacity)), ring_(capacity) {}

void Channel::WaitForRoom(std::unique_lock<std::mutex>& lock) {
  while (!closed_ && ring_.Full()) {
    ++waiting_putters_;
    can_put_.wait(lock);
    --waiting_putters_;
  }
}

// Takers are woken after the lock is released, so that a woken taker does
// not at once block on it.
void Channel::WakeTakers(std::unique_lock<std::mutex>& lock, std::size_t put) {
  const std::size_t waiting = waiting_takers_;
  lock.unlock();
  if (waiting == 0) return;
  if (put == 1) {
    can_take_.notify_one();
  } else {
    can_take_.notify_all();
  }
}

bool Channel::Put(rt::Any& value) {
  std::unique_lock lock(mu_);
  WaitForRoom(lock);
  if (closed_) return false;
  ring_.PushBack(std::move(value));
  WakeTakers(lock, 1);
  return true;
}

bool Channel::PutAll(std::vector<rt::Any>& values) {
  std::size_t next = 0;
  while (next < values.size()) {
    std::unique_lock lock(mu_);
    WaitForRoom(lock);
    if (closed_) break;
    const std::size_t n = std::min({ring_.Room(), values.size() - next, kMaxPutAtOnce});
    for (std::size_t i = 0; i < n; ++i) ring_.PushBack(std::move(values[next + i]));
    next += n;
    WakeTakers(lock, n);
  }
  const bool all = next == values.size();
  values.clear();
  return all;
}

std::optional<rt::Any> Channel::Take() {
  std::unique_lock lock(mu_);
  while (ring_.Len() == 0 && !closed_) {
    ++waiting_takers_;
    can_take_.wait(lock);
    --waiting_takers_;
  }
  if (ring_.Len() == 0) return std::nullopt;
  std::optional<rt::Any> value = ring_.PopFront();
  taken_.store(taken_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
  const bool wake_putter = waiting_putters_ > 0 && ring_.Room() >= wake_room_;
  lock.unlock();
  if (wake_putter) can_put_.notify_one();
  return value;
}

void Channel::Close() {
  {
    std::lock_guard lock(mu_);
    closed_ = true;
  }
  can_take_.notify_all();
  can_put_.notify_all();
}

void Channel::Discard() {
  std::vector<rt::Any> dropped;  // destroyed after the lock is released
  {
    std::lock_guard lock(mu_);
    closed_ = true;
    dropped = ring_.TakeAll();
  }
  can_take_.notify_all();
  can_put_.notify_all();
}

std::int64_t Channel::Len() const {
  std::lock_guard lock(mu_);
  return static_cast<std::int64_t>(ring_.Len());
}

}  // namespace yqueue::detail
