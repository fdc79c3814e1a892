// The operations of the in-memory adapter.
#include <utility>

#include "internal/rt/runtime_error.h"
#include "os/ycache/memory_state.h"
#include "os/ycache/var_pool.h"
#include "os/ycache/ycache.h"

namespace ycache {
namespace {

using detail::ExpiryOf;
using detail::Item;
using detail::MemoryState;
using detail::Production;
using detail::ReadHold;
using detail::WriteHold;
using ytime::Duration;

// GetExpire and UpdateExpire of a key without item.
constexpr std::int64_t kNoItem = -1;

Duration MillisLeft(std::int64_t e, std::int64_t now) { return (e - now) * ytime::Millisecond; }

// Whether the key has a live item, whose value goes to take under the read
// hold; a find counts as a use for the capacity.
template <class Take>
bool Find(MemoryState& s, const rt::Any& key, Take&& take) {
  {
    ReadHold hold(s.mu);
    const Item* item = s.items.Find(key);
    if (!item || item->Expired()) return false;
    take(item->v);
  }
  if (s.cap > 0) {
    std::lock_guard lock(s.uses_mu);
    s.uses.push_back(key);
  }
  return true;
}

bool Found(MemoryState& s, const rt::Any& key) {
  return Find(s, key, [](const rt::Any&) {});
}

rt::Result<rt::Any> Call(const Func& f, const rt::Context& ctx) {
  if (!f) rt::PanicNilDereference();
  return f(ctx);
}

// What a locked store gives: the value it found or stored, nothing when
// it stored nothing.
using Stored = rt::Result<rt::Any>;

// The locked store of a value: under the write hold (once no producer is
// at work for the key), the value of the key's live item when there is
// one; otherwise the value, stored with the expiry of ttl.
Stored StoreValue(MemoryState& s, const rt::Any& key, const rt::Any& value, Duration ttl) {
  const std::int64_t e = ExpiryOf(ttl);
  WriteHold hold = s.HoldKey(key);
  if (const Item* item = s.items.Find(key); item && !item->Expired()) return {item->v, nullptr};
  s.StoreHeld(key, value, e);
  return {value, nullptr};
}

// Takes the key's production out when the producer is done, however it
// ends, and lets the callers waiting for it go on.
class ProductionTurn {
 public:
  ProductionTurn(MemoryState& s, const rt::Any& key, std::shared_ptr<Production> p)
      : s_(s), key_(key), p_(std::move(p)) {}
  ProductionTurn(const ProductionTurn&) = delete;
  ProductionTurn& operator=(const ProductionTurn&) = delete;
  // Ends the turn: under the write hold, store(), then the production
  // leaves.
  template <class Store>
  void End(Store&& store) {
    {
      WriteHold hold(s_.mu);
      store();
      s_.producing.Delete(key_);
    }
    std::exchange(p_, nullptr)->Finish();
  }
  ~ProductionTurn() {
    if (p_) End([] {});
  }

 private:
  MemoryState& s_;
  const rt::Any& key_;
  std::shared_ptr<Production> p_;
};

// The locked store of a producer: unless the key has a live item, the
// producer is called with the key marked as in production, so the other
// callers that store or remove that key wait for it while every other key
// stays free. Its error or nil stores nothing; a clear while it ran drops
// what it made, as a clear after the store would.
template <class Make>
Stored StoreProduced(MemoryState& s, const rt::Any& key, Duration ttl, Make&& make) {
  const std::int64_t e = ExpiryOf(ttl);
  std::uint64_t clears = 0;
  auto production = std::make_shared<Production>();
  {
    WriteHold hold = s.HoldKey(key);
    if (const Item* item = s.items.Find(key); item && !item->Expired()) return {item->v, nullptr};
    s.producing.Set(key, production);
    clears = s.clears;
  }
  ProductionTurn turn(s, key, std::move(production));
  Stored made = make();
  if (made.err || made.value.IsNil()) return {nullptr, made.err};
  turn.End([&] {
    if (s.clears == clears) s.StoreHeld(key, made.value, e);
  });
  return made;
}

// The locked store of a value that may be a producer.
Stored StoreValueOrProduced(MemoryState& s, const rt::Context& ctx, const rt::Any& key, const rt::Any& value,
                            Duration ttl) {
  if (const Func* f = value.As<Func>()) return StoreProduced(s, key, ttl, [&] { return Call(*f, ctx); });
  return StoreValue(s, key, value, ttl);
}

yvar::Var VarOf(const Stored& stored) { return yvar::Var(stored.value); }

}  // namespace

AdapterMemory::AdapterMemory(rt::Int cap) : state_(std::make_shared<MemoryState>(cap)) {}

AdapterMemory::~AdapterMemory() {
  if (state_->sweep_job) state_->sweep_job->Close();
}

rt::Ptr<AdapterMemory> NewAdapterMemory(rt::Int cap) { return rt::New<AdapterMemory>(cap); }

rt::Result<rt::Ptr<yvar::Var>> AdapterMemory::Get(const rt::Context& ctx, const rt::Any& key) {
  rt::Ptr<yvar::Var> var;
  Find(*state_, key, [&](const rt::Any& v) { var = detail::NewVar(v); });
  return {std::move(var), nullptr};
}

rt::Result<bool> AdapterMemory::Contains(const rt::Context& ctx, const rt::Any& key) {
  return {Found(*state_, key), nullptr};
}

rt::Result<Duration> AdapterMemory::GetExpire(const rt::Context& ctx, const rt::Any& key) {
  MemoryState& s = *state_;
  ReadHold hold(s.mu);
  const Item* item = s.items.Find(key);
  if (!item) return {kNoItem, nullptr};
  return {MillisLeft(item->e, detail::NowMilli()), nullptr};
}

rt::Result<yvar::Var> AdapterMemory::GetOrSet(const rt::Context& ctx, const rt::Any& key, const rt::Any& value,
                                              Duration ttl) {
  yvar::Var var;
  if (Find(*state_, key, [&](const rt::Any& v) { var = yvar::Var(v); })) return {std::move(var), nullptr};
  Stored stored = StoreValueOrProduced(*state_, ctx, key, value, ttl);
  return {VarOf(stored), stored.err};
}

rt::Result<rt::Ptr<yvar::Var>> AdapterMemory::GetOrSetFunc(const rt::Context& ctx, const rt::Any& key,
                                                           const Func& f, Duration ttl) {
  rt::Ptr<yvar::Var> var;
  if (Find(*state_, key, [&](const rt::Any& v) { var = detail::NewVar(v); })) return {std::move(var), nullptr};
  auto [made, err] = Call(f, ctx);
  if (err || made.IsNil()) return {nullptr, err};
  Stored stored = StoreValueOrProduced(*state_, ctx, key, made, ttl);
  return {detail::NewVar(stored.value), stored.err};
}

rt::Result<yvar::Var> AdapterMemory::GetOrSetFuncLock(const rt::Context& ctx, const rt::Any& key, const Func& f,
                                                      Duration ttl) {
  yvar::Var var;
  if (Find(*state_, key, [&](const rt::Any& v) { var = yvar::Var(v); })) return {std::move(var), nullptr};
  Stored stored = StoreProduced(*state_, key, ttl, [&] { return Call(f, ctx); });
  return {VarOf(stored), stored.err};
}

rt::Result<bool> AdapterMemory::SetIfNotExist(const rt::Context& ctx, const rt::Any& key, const rt::Any& value,
                                              Duration ttl) {
  if (Found(*state_, key)) return {false, nullptr};
  rt::error err = StoreValueOrProduced(*state_, ctx, key, value, ttl).err;
  return {!err, err};
}

rt::Result<bool> AdapterMemory::SetIfNotExistFunc(const rt::Context& ctx, const rt::Any& key, const Func& f,
                                                  Duration ttl) {
  if (Found(*state_, key)) return {false, nullptr};
  auto [made, err] = Call(f, ctx);
  if (err) return {false, err};
  err = StoreValueOrProduced(*state_, ctx, key, made, ttl).err;
  return {!err, err};
}

rt::Result<bool> AdapterMemory::SetIfNotExistFuncLock(const rt::Context& ctx, const rt::Any& key, const Func& f,
                                                      Duration ttl) {
  if (Found(*state_, key)) return {false, nullptr};
  rt::error err = StoreProduced(*state_, key, ttl, [&] { return Call(f, ctx); }).err;
  return {!err, err};
}

rt::error AdapterMemory::Set(const rt::Context& ctx, const rt::Any& key, const rt::Any& value, Duration ttl) {
  MemoryState& s = *state_;
  const std::int64_t e = ExpiryOf(ttl);
  WriteHold hold = s.HoldKey(key);
  s.StoreHeld(key, value, e);
  return nullptr;
}

rt::error AdapterMemory::SetMap(const rt::Context& ctx, const AnyAnyMap& data, Duration ttl) {
  MemoryState& s = *state_;
  const std::int64_t e = ExpiryOf(ttl);
  WriteHold hold = s.HoldKeys(data, [](const auto& pair) -> const rt::Any& { return pair.first; });
  for (const auto& [key, value] : data) s.StoreHeld(key, value, e);
  return nullptr;
}

rt::Result<yvar::Var> AdapterMemory::Remove(const rt::Context& ctx, std::span<const rt::Any> keys) {
  MemoryState& s = *state_;
  rt::Any last;
  {
    WriteHold hold = s.HoldKeys(keys, [](const rt::Any& key) -> const rt::Any& { return key; });
    for (const rt::Any& key : keys) {
      Item* item = s.items.Find(key);
      if (!item) continue;
      last = std::move(item->v);
      s.events.push_back(detail::Event{key, item->filed, detail::Event::kRemove});
      s.items.Delete(key);
    }
  }
  return {yvar::Var(last), nullptr};
}

UpdateResult AdapterMemory::Update(const rt::Context& ctx, const rt::Any& key, const rt::Any& value) {
  MemoryState& s = *state_;
  rt::Any old;
  {
    WriteHold hold = s.HoldKey(key);
    Item* item = s.items.Find(key);
    if (!item) return {};
    old = std::exchange(item->v, value);
  }
  return {yvar::Var(old), true, nullptr};
}

rt::Result<Duration> AdapterMemory::UpdateExpire(const rt::Context& ctx, const rt::Any& key, Duration ttl) {
  MemoryState& s = *state_;
  const std::int64_t e = ExpiryOf(ttl);
  WriteHold hold = s.HoldKey(key);
  Item* item = s.items.Find(key);
  if (!item) return {kNoItem, nullptr};
  const Duration left = MillisLeft(item->e, detail::NowMilli());
  item->e = e;
  s.NoteStoreHeld(key, e);
  return {left, nullptr};
}

rt::Result<rt::Int> AdapterMemory::Size(const rt::Context& ctx) {
  ReadHold hold(state_->mu);
  return {static_cast<std::int64_t>(state_->items.Len()), nullptr};
}

namespace {

// Calls f(key, value) for each live item, under the read hold.
template <class F>
void EachLive(MemoryState& s, F&& f) {
  const std::int64_t now = detail::NowMilli();
  ReadHold hold(s.mu);
  for (const auto& [key, item] : s.items) {
    if (!item.ExpiredAt(now)) f(key, item.v);
  }
}

}  // namespace

rt::Result<AnyAnyMap> AdapterMemory::Data(const rt::Context& ctx) {
  AnyAnyMap data = AnyAnyMap::Make();
  EachLive(*state_, [&](const rt::Any& key, const rt::Any& v) { data.Set(key, v); });
  return {std::move(data), nullptr};
}

rt::Result<rt::AnyList> AdapterMemory::Keys(const rt::Context& ctx) {
  rt::AnyList keys = rt::AnyList::Make(0);
  EachLive(*state_, [&](const rt::Any& key, const rt::Any&) { keys.Append(key); });
  return {std::move(keys), nullptr};
}

rt::Result<rt::AnyList> AdapterMemory::Values(const rt::Context& ctx) {
  rt::AnyList values = rt::AnyList::Make(0);
  EachLive(*state_, [&](const rt::Any&, const rt::Any& v) { values.Append(v); });
  return {std::move(values), nullptr};
}

rt::error AdapterMemory::Clear(const rt::Context& ctx) {
  MemoryState& s = *state_;
  detail::ItemMap old = detail::ItemMap::Make();
  {
    WriteHold hold(s.mu);
    std::swap(old, s.items);
    ++s.clears;
    s.events.push_back(detail::Event{nullptr, 0, detail::Event::kClear});
  }
  return nullptr;  // the old items are freed outside the hold
}

rt::error AdapterMemory::Close(const rt::Context& ctx) {
  state_->closed.store(true);
  return nullptr;
}

}  // namespace ycache
