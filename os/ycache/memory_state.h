// The state of an in-memory adapter, shared with its sweep job.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>
#include <list>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <unordered_set>
#include <vector>

#include "internal/rt/any.h"
#include "internal/rt/map.h"
#include "internal/rt/scalar.h"

namespace ycache::detail {

// The expiry, in Unix milliseconds, of an item that never expires.
inline constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max() / 1000000;

std::int64_t NowMilli();

// The expiry of an item stored now with the time to live (0: never).
inline std::int64_t ExpiryOf(std::chrono::nanoseconds ttl) {
  if (ttl.count() == 0) return kNever;
  return NowMilli() + ttl.count() / 1000000;
}

struct Item {
  rt::Any v;
  std::int64_t e = 0;  // expiry in Unix milliseconds
  // An expiry equal to the current millisecond is still live; the clock is
  // read only for items that expire.
  bool Expired() const { return e < kNever && e < NowMilli(); }
  bool ExpiredAt(std::int64_t now) const { return e < now; }
};

// What a write did to a key, for the sweep to file.
struct Event {
  enum Kind : unsigned char { kStore, kRemove, kClear };
  rt::Any key;
  std::int64_t e = 0;  // kStore: the new expiry
  Kind kind = kStore;
};

using WriteHold = std::unique_lock<std::shared_mutex>;
using ReadHold = std::shared_lock<std::shared_mutex>;

class MemoryState {
 public:
  explicit MemoryState(rt::Int cap) : cap(cap) {}

  // Under the write hold of mu: stores the item and notes the event.
  void StoreHeld(const rt::Any& key, rt::Any v, std::int64_t e) {
    items.Ref(key) = Item{std::move(v), e};
    NoteStoreHeld(key, e);
  }
  // An item that never expires needs no filing; without a capacity it
  // needs no event either (a filing left from an earlier expiry finds the
  // item live when its second is swept, and is dropped then).
  void NoteStoreHeld(const rt::Any& key, std::int64_t e) {
    if (cap > 0 || e < kNever) events.push_back(Event{key, e, Event::kStore});
  }

  // Files the events, enforces the capacity and deletes the expired items
  // of every second that has passed by now (Unix milliseconds).
  void Sweep(std::int64_t now);
  rt::Int Filed() const;

  const rt::Int cap;  // above 0: the least-recently-used bound
  std::atomic<bool> closed{false};

  // The items and the events of the writes to them, in the order written.
  // The lock has a cache line of its own: what readers read stays in their
  // caches while other readers take and release it.
  alignas(64) std::shared_mutex mu;
  alignas(64) rt::Map<rt::Any, Item> items = rt::Map<rt::Any, Item>::Make();
  std::vector<Event> events;

  // Keys found by Get since the last sweep (only with a capacity).
  std::mutex uses_mu;
  std::vector<rt::Any> uses;

 private:
  using KeySet = std::unordered_set<rt::Any, rt::KeyHash<rt::Any>>;

  void Apply(const Event& ev);
  // Files key under second (0: nowhere).
  void File(const rt::Any& key, std::int64_t second);
  void Use(const rt::Any& key);
  void Forget(const rt::Any& key);
  void Enforce();
  void Expire(std::int64_t now);
  void ExpireSet(const KeySet& keys, std::int64_t now);

  // The sweep's own state; Filed reads it too.
  mutable std::mutex sweep_mu_;
  std::vector<Event> drained_;
  // Key to the expiry second it is filed under, and second to its keys.
  rt::Map<rt::Any, std::int64_t> filed_ = rt::Map<rt::Any, std::int64_t>::Make();
  std::map<std::int64_t, KeySet> seconds_;
  // The keys by use, most recent first, and each key's place.
  std::list<rt::Any> lru_;
  rt::Map<rt::Any, std::list<rt::Any>::iterator> lru_pos_ =
      rt::Map<rt::Any, std::list<rt::Any>::iterator>::Make();
};

}  // namespace ycache::detail
