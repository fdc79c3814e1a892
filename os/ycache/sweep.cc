// The once-a-second sweep of an in-memory adapter.
#include <chrono>
#include <algorithm>
#include <cstddef>
#include <utility>

#include "os/ycache/memory_state.h"

namespace ycache::detail {
namespace {

// The start of the whole second after the one in which e falls; 0 (filed
// nowhere) for an item that never expires.
std::int64_t SecondOf(std::int64_t e) { return e >= kNever ? 0 : (e / 1000 + 1) * 1000; }

// Events are filed, and expired items deleted, this many at a time under
// one write hold, so writers and readers are not held up by a large second.
constexpr std::size_t kChunk = 1024;

}  // namespace

std::int64_t NowMilli() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// The sweep's lock is taken before the items' lock, never after it.
void MemoryState::Sweep(std::int64_t now) {
  std::lock_guard lock(sweep_mu_);
  {
    WriteHold hold(mu);
    drained_.swap(events);
  }
  for (std::size_t i = 0; i < drained_.size();) {
    WriteHold hold(mu);
    for (const std::size_t end = std::min(drained_.size(), i + kChunk); i < end; ++i) Apply(drained_[i]);
  }
  drained_.clear();  // keeps its capacity for the writers of the next second
  if (cap > 0) Enforce();
  Expire(now);
}

rt::Int MemoryState::Filed() const {
  std::lock_guard lock(sweep_mu_);
  return filed_count_;
}

// Under the write hold. A store files the key by its item's expiry as it
// is now, so all events of a key file it once; a removal ends the filing
// the key had when it was removed.
void MemoryState::Apply(const Event& ev) {
  switch (ev.kind) {
    case Event::kStore:
      if (Item* item = items.Find(ev.key)) File(ev.key, *item, SecondOf(item->e));
      if (cap > 0) Use(ev.key);
      break;
    case Event::kRemove:
      if (ev.filed != 0) Unfile(ev.filed);
      if (cap > 0) Forget(ev.key);
      break;
    case Event::kClear:
      seconds_.clear();
      filed_count_ = 0;
      break;
  }
}

void MemoryState::File(const rt::Any& key, Item& item, std::int64_t second) {
  if (item.filed == second) return;
  // Moved first, so a compaction of the old second drops its entry.
  if (const std::int64_t old = std::exchange(item.filed, second); old != 0) Unfile(old);
  if (second == 0) return;
  Filing& filing = seconds_[second];
  filing.keys.push_back(key);
  ++filing.live;
  ++filed_count_;
}

// A second without standing filings goes; one whose entries are mostly
// left behind is compacted, so entries stay within twice the filings.
void MemoryState::Unfile(std::int64_t second) {
  auto it = seconds_.find(second);
  if (it == seconds_.end()) return;
  Filing& filing = it->second;
  --filed_count_;
  if (--filing.live == 0) {
    seconds_.erase(it);
  } else if (filing.keys.size() > 2 * static_cast<std::size_t>(filing.live) + 64) {
    Compact(filing, second);
  }
}

// Under the write hold: keeps the entries whose items are filed under the
// second, each key once (marked meanwhile by the negated second).
void MemoryState::Compact(Filing& filing, std::int64_t second) {
  std::vector<rt::Any> kept;
  for (rt::Any& key : filing.keys) {
    Item* item = items.Find(key);
    if (!item || item->filed != second) continue;
    item->filed = -second;
    kept.push_back(std::move(key));
  }
  for (const rt::Any& key : kept) items.Find(key)->filed = second;
  filed_count_ += static_cast<std::int64_t>(kept.size()) - filing.live;
  filing.live = static_cast<std::int64_t>(kept.size());
  filing.keys = std::move(kept);
}

void MemoryState::Use(const rt::Any& key) {
  if (auto* pos = lru_pos_.Find(key)) {
    lru_.splice(lru_.begin(), lru_, *pos);
    return;
  }
  lru_.push_front(key);
  lru_pos_.Set(key, lru_.begin());
}

void MemoryState::Forget(const rt::Any& key) {
  if (auto* pos = lru_pos_.Find(key)) {
    lru_.erase(*pos);
    lru_pos_.Delete(key);
  }
}

// Reads of the past second count as later uses than its writes; a key
// read and then removed is not brought back. The least recently used keys
// beyond the capacity lose their items, expired or not.
void MemoryState::Enforce() {
  std::vector<rt::Any> reads;
  {
    std::lock_guard lock(uses_mu);
    reads.swap(uses);
  }
  if (!reads.empty()) {
    ReadHold hold(mu);
    for (const rt::Any& key : reads) {
      if (items.Contains(key)) Use(key);
    }
  }
  const std::size_t bound = static_cast<std::size_t>(static_cast<std::int64_t>(cap));
  if (lru_pos_.Len() <= bound) return;
  std::vector<rt::Any> evicted;
  while (lru_pos_.Len() > bound) {
    evicted.push_back(std::move(lru_.back()));
    lru_.pop_back();
    lru_pos_.Delete(evicted.back());
  }
  WriteHold hold(mu);
  for (const rt::Any& key : evicted) {
    Item* item = items.Find(key);
    if (!item) continue;
    if (const std::int64_t filed = std::exchange(item->filed, 0); filed != 0) Unfile(filed);
    items.Delete(key);
  }
}

// Every second that has passed is visited, however long ago: a late sweep
// catches up, and items stored already expired are found too.
void MemoryState::Expire(std::int64_t now) {
  const std::int64_t passed = now / 1000 * 1000;
  while (!seconds_.empty() && seconds_.begin()->first <= passed) {
    auto node = seconds_.extract(seconds_.begin());
    filed_count_ -= node.mapped().live;
    ExpireSecond(node.mapped(), node.key(), now);
  }
}

// A key filed under the second whose item has been written again since
// is left to the event of that write. A second that holds at least half
// of the items is swept in one pass over the items under one hold: the
// items that stay are taken out, the table is emptied in place (keeping
// its room, as deleting one by one would) and they are put back, so the
// table is read in order instead of at the random places of the keys.
void MemoryState::ExpireSecond(const Filing& filing, std::int64_t second, std::int64_t now) {
  std::vector<rt::Any> gone;
  const auto expire = [&](const rt::Any& key, Item& item) {
    if (item.filed != second) return false;
    if (!item.ExpiredAt(now)) {
      item.filed = 0;
      return false;
    }
    if (cap > 0) gone.push_back(key);
    return true;
  };
  // Expired values that have something to destroy, freed outside the hold.
  std::vector<rt::Any> freed;
  WriteHold hold(mu);
  if (2 * static_cast<std::size_t>(filing.live) >= items.Len()) {
    std::vector<std::pair<rt::Any, Item>> stay;
    for (auto& [key, item] : items) {
      if (!expire(key, item)) {
        stay.emplace_back(key, std::move(item));
      } else if (const rt::Type* t = item.v.type(); t && !(t->inline_storage && t->trivial)) {
        freed.push_back(std::move(item.v));
      }
    }
    items.Clear();
    for (auto& [key, item] : stay) items.Ref(std::move(key)) = std::move(item);
  } else {
    std::size_t n = 0;
    for (const rt::Any& key : filing.keys) {
      if (++n % kChunk == 0) {
        hold.unlock();
        hold.lock();
      }
      Item* item = items.Find(key);
      if (!item || !expire(key, *item)) continue;
      freed.push_back(std::move(item->v));
      items.Delete(key);
    }
  }
  hold.unlock();
  freed.clear();
  for (const rt::Any& key : gone) Forget(key);
}

}  // namespace ycache::detail
