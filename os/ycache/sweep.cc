// The once-a-second sweep of an in-memory adapter.
#include <cstddef>
#include <utility>

#include "os/ycache/memory_state.h"

namespace ycache::detail {
namespace {

// The start of the whole second after the one in which e falls; 0 (filed
// nowhere) for an item that never expires.
std::int64_t SecondOf(std::int64_t e) { return e >= kNever ? 0 : (e / 1000 + 1) * 1000; }

// Expired items are deleted this many at a time under one write hold, so
// readers are not held up by a large second.
constexpr std::size_t kExpireChunk = 1024;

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
  for (const Event& ev : drained_) Apply(ev);
  drained_.clear();  // keeps its capacity for the writers of the next second
  if (cap > 0) Enforce();
  Expire(now);
}

rt::Int MemoryState::Filed() const {
  std::lock_guard lock(sweep_mu_);
  return static_cast<std::int64_t>(filed_.Len());
}

void MemoryState::Apply(const Event& ev) {
  switch (ev.kind) {
    case Event::kStore:
      File(ev.key, SecondOf(ev.e));
      if (cap > 0) Use(ev.key);
      break;
    case Event::kRemove:
      File(ev.key, 0);
      if (cap > 0) Forget(ev.key);
      break;
    case Event::kClear:
      filed_ = rt::Map<rt::Any, std::int64_t>::Make();
      seconds_.clear();
      break;
  }
}

void MemoryState::File(const rt::Any& key, std::int64_t second) {
  std::int64_t* filed = filed_.Find(key);
  const std::int64_t old = filed ? *filed : 0;
  if (old == second) return;
  if (old != 0) {
    auto set = seconds_.find(old);
    if (set != seconds_.end()) {
      set->second.erase(key);
      if (set->second.empty()) seconds_.erase(set);
    }
  }
  if (second == 0) {
    filed_.Delete(key);
    return;
  }
  seconds_[second].insert(key);
  if (filed) {
    *filed = second;
  } else {
    filed_.Set(key, second);
  }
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
  {
    WriteHold hold(mu);
    for (const rt::Any& key : evicted) items.Delete(key);
  }
  for (const rt::Any& key : evicted) File(key, 0);
}

// Every second that has passed is visited, however long ago: a late sweep
// catches up, and items stored already expired are found too.
void MemoryState::Expire(std::int64_t now) {
  const std::int64_t passed = now / 1000 * 1000;
  while (!seconds_.empty() && seconds_.begin()->first <= passed) {
    auto node = seconds_.extract(seconds_.begin());
    ExpireSet(node.mapped(), now);
  }
}

void MemoryState::ExpireSet(const KeySet& keys, std::int64_t now) {
  std::vector<const rt::Any*> gone;
  auto it = keys.begin();
  while (it != keys.end()) {
    WriteHold hold(mu);
    for (std::size_t n = 0; n < kExpireChunk && it != keys.end(); ++n, ++it) {
      const Item* item = items.Find(*it);
      if (item && !item->ExpiredAt(now)) continue;  // written again since
      if (item) items.Delete(*it);
      gone.push_back(&*it);
    }
  }
  for (const rt::Any& key : keys) filed_.Delete(key);
  if (cap > 0) {
    for (const rt::Any* key : gone) Forget(*key);
  }
}

}  // namespace ycache::detail
