/*
 * Keeps the heap and the atomic copy of its smallest due tick in step: both change under the
 * mutex, before it is released.
 */
#include "os/ytimer/entry_queue.h"

#include <algorithm>
#include <utility>

namespace ytimer::detail {
namespace {

// std::push_heap keeps the largest first; this puts the earliest due first.
constexpr auto kDueLater = [](const auto& a, const auto& b) { return a.due > b.due; };

}  // namespace

void EntryQueue::Push(std::shared_ptr<EntryState> entry, std::int64_t due) {
  std::lock_guard lock(mu_);
  heap_.push_back({std::move(entry), due});
  std::push_heap(heap_.begin(), heap_.end(), kDueLater);
  // A relaxed read is enough, since next_due_ is written only while mu_ is held.
  if (due < next_due_.load(std::memory_order_relaxed)) next_due_.store(due, std::memory_order_release);
}

std::shared_ptr<EntryState> EntryQueue::Pop() {
  std::lock_guard lock(mu_);
  if (heap_.empty()) return nullptr;
  std::pop_heap(heap_.begin(), heap_.end(), kDueLater);
  std::shared_ptr<EntryState> entry = std::move(heap_.back().entry);
  heap_.pop_back();
  // An emptied heap stores the largest int64, so ticks pass the queue by until a Push lowers it.
  next_due_.store(heap_.empty() ? kNone : heap_.front().due, std::memory_order_release);
  return entry;
}

std::vector<std::shared_ptr<EntryState>> EntryQueue::Snapshot() {
  std::lock_guard lock(mu_);
  std::vector<std::shared_ptr<EntryState>> entries;
  entries.reserve(heap_.size());
  for (const Item& item : heap_) entries.push_back(item.entry);
  return entries;
}

}  // namespace ytimer::detail
