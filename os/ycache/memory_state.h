// The state of an in-memory adapter, shared with its sweep job.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <span>
#include <string>
#include <vector>

#include "internal/rt/any.h"
#include "internal/rt/hash_bytes.h"
#include "internal/rt/map.h"
#include "internal/rt/scalar.h"
#include "os/ycache/striped_mutex.h"
#include "os/ycache/ycache.h"
#include "os/ytimer/ytimer.h"

namespace ycache::detail {

// The expiry, in Unix milliseconds, of an item that never expires.
inline constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max() / 1000000;

std::int64_t NowMilli();

// The expiry of an item stored now with the time to live (0: never).
inline std::int64_t ExpiryOf(ytime::Duration ttl) {
  const std::int64_t ns = ttl;
  if (ns == 0) return kNever;
  return NowMilli() + ns / ytime::Millisecond;
}

struct Item {
  rt::Any v;
  std::int64_t e = 0;  // expiry in Unix milliseconds
  // The expiry second the sweep filed the key under (0: none); only the
  // sweep changes it, and a new value for the key keeps it.
  std::int64_t filed = 0;
  // An expiry equal to the current millisecond is still live; the clock is
  // read only for items that expire.
  bool Expired() const { return e < kNever && e < NowMilli(); }
  bool ExpiredAt(std::int64_t now) const { return e < now; }
};

// The hash and equality of the items' keys: texts, the usual keys, hash
// with the runtime's word-at-a-time hash and compare directly; other keys
// as Any does.
struct ItemKeyHash {
  std::size_t operator()(const rt::Any& key) const {
    if (key.type() == Text()) return rt::detail::HashBytes(*static_cast<const std::string*>(key.data()));
    return key.Hash();
  }
  static const rt::Type* Text() {
    static const rt::Type* const text = rt::TypeOf<std::string>();
    return text;
  }
};
struct ItemKeyEq {
  bool operator()(const rt::Any& a, const rt::Any& b) const {
    if (a.type() == ItemKeyHash::Text() && b.type() == a.type()) {
      return *static_cast<const std::string*>(a.data()) == *static_cast<const std::string*>(b.data());
    }
    return a == b;
  }
};
using ItemMap = rt::Map<rt::Any, Item, ItemKeyHash, ItemKeyEq>;

// What a write did to a key, for the sweep to file.
struct Event {
  enum Kind : unsigned char { kStore, kRemove, kClear };
  rt::Any key;
  std::int64_t filed = 0;  // kRemove: the second the key was filed under
  Kind kind = kStore;
};

// A producer at work for a key: the callers that store or remove the key
// wait until it is done.
class Production {
 public:
  void Wait() const {
    while (!done_.load(std::memory_order_acquire)) done_.wait(false, std::memory_order_acquire);
  }
  void Finish() {
    done_.store(true, std::memory_order_release);
    done_.notify_all();
  }

 private:
  std::atomic<bool> done_{false};
};

using WriteHold = std::unique_lock<StripedMutex>;
using ReadHold = std::shared_lock<StripedMutex>;

class MemoryState {
 public:
  explicit MemoryState(rt::Int cap) : cap(cap) {}

  // The write hold of the items, taken at a moment when no key in keys
  // (given as keys of key_of) has a producer at work.
  template <class Keys, class KeyOf>
  WriteHold HoldKeys(const Keys& keys, KeyOf key_of) {
    for (;;) {
      WriteHold hold(mu);
      std::shared_ptr<Production> busy;
      if (!producing.Empty()) {
        for (const auto& k : keys) {
          if (const auto* p = producing.Find(key_of(k))) {
            busy = *p;
            break;
          }
        }
      }
      if (!busy) return hold;
      hold.unlock();
      busy->Wait();
    }
  }
  WriteHold HoldKey(const rt::Any& key) {
    return HoldKeys(std::span(&key, 1), [](const rt::Any& k) -> const rt::Any& { return k; });
  }

  // Under the write hold of mu: stores the item and notes the event.
  void StoreHeld(const rt::Any& key, rt::Any v, std::int64_t e) {
    Item& item = items.Ref(key);
    item.v = std::move(v);
    item.e = e;
    NoteStoreHeld(key, e);
  }
  // An item that never expires needs no filing; without a capacity it
  // needs no event either (a filing left from an earlier expiry finds the
  // item live when its second is swept, and is dropped then).
  void NoteStoreHeld(const rt::Any& key, std::int64_t e) {
    if (cap > 0 || e < kNever) events.push_back(Event{key, 0, Event::kStore});
  }

  // Files the events, enforces the capacity and deletes the expired items
  // of every second that has passed by now (Unix milliseconds).
  void Sweep(std::int64_t now);
  // The number of keys filed by expiry second, waiting for a sweep.
  rt::Int Filed() const;

  const rt::Int cap;  // above 0: the least-recently-used bound
  std::atomic<bool> closed{false};
  // The sweep job on the default timer, when New made one.
  std::optional<ytimer::Entry> sweep_job;

  // The items, the events of the writes to them in the order written, the
  // keys whose producer is at work and the number of clears so far. The
  // lock's stripes have cache lines of their own: what readers read stays
  // in their caches while other readers take and release the lock.
  StripedMutex mu;
  alignas(64) ItemMap items = ItemMap::Make();
  std::vector<Event> events;
  rt::Map<rt::Any, std::shared_ptr<Production>> producing = rt::Map<rt::Any, std::shared_ptr<Production>>::Make();
  std::uint64_t clears = 0;

  // Keys found by Get since the last sweep (only with a capacity).
  std::mutex uses_mu;
  std::vector<rt::Any> uses;

 private:
  // The keys filed under one second, in the order filed. A key that
  // moves to another second or is removed leaves its entry behind, to be
  // skipped (its item is filed elsewhere or gone) or dropped when the
  // second is compacted; live counts the filings that stand.
  struct Filing {
    std::vector<rt::Any> keys;
    std::int64_t live = 0;
  };

  void Apply(const Event& ev);
  // Files the key of item under second (0: nowhere).
  void File(const rt::Any& key, Item& item, std::int64_t second);
  // One filing under second ends.
  void Unfile(std::int64_t second);
  void Compact(Filing& filing, std::int64_t second);
  void Use(const rt::Any& key);
  void Forget(const rt::Any& key);
  void Enforce();
  void Expire(std::int64_t now);
  void ExpireSecond(const Filing& filing, std::int64_t second, std::int64_t now);

  // The sweep's own state; Filed reads it too. The filings by second are
  // read and changed under mu as well, with the items' filed seconds.
  mutable std::mutex sweep_mu_;
  std::vector<Event> drained_;
  std::map<std::int64_t, Filing> seconds_;
  std::int64_t filed_count_ = 0;
  // The keys by use, most recent first, and each key's place.
  std::list<rt::Any> lru_;
  rt::Map<rt::Any, std::list<rt::Any>::iterator> lru_pos_ =
      rt::Map<rt::Any, std::list<rt::Any>::iterator>::Make();
};

// The tests' and benchmarks' way in.
struct Access {
  static MemoryState& State(AdapterMemory& adapter) { return *adapter.state_; }
  static const std::shared_ptr<MemoryState>& Shared(AdapterMemory& adapter) { return adapter.state_; }
};

}  // namespace ycache::detail
