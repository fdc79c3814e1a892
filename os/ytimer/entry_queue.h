// The timer's queue: entries in a heap by the tick at which each is next
// due, smallest first, with that smallest tick also kept in an atomic cell
// so that the ticking task can see whether anything is due without taking
// the lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

namespace ytimer::detail {

struct EntryState;

class EntryQueue {
 public:
  void Push(std::shared_ptr<EntryState> entry, std::int64_t due);
  // The entry due first, or null when the queue is empty.
  std::shared_ptr<EntryState> Pop();
  // The smallest due tick, or the largest int64 when the queue is empty.
  std::int64_t NextDue() const { return next_due_.load(std::memory_order_acquire); }
  // The entries queued now, in no particular order.
  std::vector<std::shared_ptr<EntryState>> Snapshot();

 private:
  struct Item {
    std::shared_ptr<EntryState> entry;
    std::int64_t due;
  };
  static constexpr std::int64_t kNone = std::numeric_limits<std::int64_t>::max();

  std::mutex mu_;
  std::vector<Item> heap_;
  std::atomic<std::int64_t> next_due_{kNone};
};

}  // namespace ytimer::detail
