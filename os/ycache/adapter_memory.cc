// The operations of the in-memory adapter.
#include <utility>

#include "internal/rt/runtime_error.h"
#include "os/ycache/memory_state.h"
#include "os/ycache/ycache.h"

namespace ycache {
namespace {

using detail::ExpiryOf;
using detail::Item;
using detail::MemoryState;
using detail::ReadHold;
using detail::WriteHold;
using std::chrono::nanoseconds;

// GetExpire and UpdateExpire of a key without item.
constexpr nanoseconds kNoItem{-1};

nanoseconds MillisLeft(std::int64_t e, std::int64_t now) { return std::chrono::milliseconds(e - now); }

// Whether the key has a live item, whose value goes to *v; a find counts
// as a use for the capacity.
bool Find(MemoryState& s, const rt::Any& key, rt::Any* v) {
  {
    ReadHold hold(s.mu);
    const Item* item = s.items.Find(key);
    if (!item || item->Expired()) return false;
    *v = item->v;
  }
  if (s.cap > 0) {
    std::lock_guard lock(s.uses_mu);
    s.uses.push_back(key);
  }
  return true;
}

rt::Result<rt::Any> Call(const Func& f, const rt::Context& ctx) {
  if (!f) rt::PanicNilDereference();
  return f(ctx);
}

// The locked store: under the write hold, the value of the key's live item
// when there is one; otherwise what make() gives stored with the expiry of
// ttl, unless it is an error or (when nil_stores is false) nil. Only a
// store is filed.
template <class Make>
rt::Result<rt::Any> LockedStore(MemoryState& s, const rt::Any& key, nanoseconds ttl, bool nil_stores,
                                Make&& make) {
  const std::int64_t e = ExpiryOf(ttl);
  WriteHold hold(s.mu);
  if (const Item* item = s.items.Find(key); item && !item->Expired()) return {item->v, nullptr};
  rt::Result<rt::Any> made = make();
  if (made.err || (made.value.IsNil() && !nil_stores)) return {nullptr, made.err};
  s.StoreHeld(key, made.value, e);
  return made;
}

// The locked store of a value; a value that is a producer is called under
// the hold and its nil stores nothing.
rt::Result<rt::Any> LockedStoreValue(MemoryState& s, const rt::Context& ctx, const rt::Any& key,
                                     const rt::Any& value, nanoseconds ttl) {
  if (const Func* f = value.As<Func>()) return LockedStore(s, key, ttl, false, [&] { return Call(*f, ctx); });
  return LockedStore(s, key, ttl, true, [&] { return rt::Result<rt::Any>{value, nullptr}; });
}

}  // namespace

AdapterMemory::AdapterMemory(rt::Int cap) : state_(std::make_shared<MemoryState>(cap)) {}
AdapterMemory::~AdapterMemory() = default;

std::shared_ptr<AdapterMemory> NewAdapterMemory(rt::Int cap) { return std::make_shared<AdapterMemory>(cap); }

rt::Int AdapterMemory::Filed() const { return state_->Filed(); }

rt::Result<rt::Any> AdapterMemory::Get(const rt::Context& ctx, const rt::Any& key) {
  rt::Any v;
  Find(*state_, key, &v);
  return {std::move(v), nullptr};
}

rt::Result<bool> AdapterMemory::Contains(const rt::Context& ctx, const rt::Any& key) {
  rt::Any v;
  return {Find(*state_, key, &v), nullptr};
}

rt::Result<nanoseconds> AdapterMemory::GetExpire(const rt::Context& ctx, const rt::Any& key) {
  MemoryState& s = *state_;
  ReadHold hold(s.mu);
  const Item* item = s.items.Find(key);
  if (!item) return {kNoItem, nullptr};
  return {MillisLeft(item->e, detail::NowMilli()), nullptr};
}

rt::Result<rt::Any> AdapterMemory::GetOrSet(const rt::Context& ctx, const rt::Any& key, const rt::Any& value,
                                            nanoseconds ttl) {
  rt::Any v;
  if (Find(*state_, key, &v)) return {std::move(v), nullptr};
  return LockedStoreValue(*state_, ctx, key, value, ttl);
}

rt::Result<rt::Any> AdapterMemory::GetOrSetFunc(const rt::Context& ctx, const rt::Any& key, const Func& f,
                                                nanoseconds ttl) {
  rt::Any v;
  if (Find(*state_, key, &v)) return {std::move(v), nullptr};
  auto [made, err] = Call(f, ctx);
  if (err || made.IsNil()) return {nullptr, err};
  return LockedStoreValue(*state_, ctx, key, made, ttl);
}

rt::Result<rt::Any> AdapterMemory::GetOrSetFuncLock(const rt::Context& ctx, const rt::Any& key, const Func& f,
                                                    nanoseconds ttl) {
  rt::Any v;
  if (Find(*state_, key, &v)) return {std::move(v), nullptr};
  return LockedStore(*state_, key, ttl, false, [&] { return Call(f, ctx); });
}

rt::Result<bool> AdapterMemory::SetIfNotExist(const rt::Context& ctx, const rt::Any& key, const rt::Any& value,
                                              nanoseconds ttl) {
  rt::Any v;
  if (Find(*state_, key, &v)) return {false, nullptr};
  rt::error err = LockedStoreValue(*state_, ctx, key, value, ttl).err;
  return {!err, err};
}

rt::Result<bool> AdapterMemory::SetIfNotExistFunc(const rt::Context& ctx, const rt::Any& key, const Func& f,
                                                  nanoseconds ttl) {
  rt::Any v;
  if (Find(*state_, key, &v)) return {false, nullptr};
  auto [made, err] = Call(f, ctx);
  if (err) return {false, err};
  err = LockedStoreValue(*state_, ctx, key, made, ttl).err;
  return {!err, err};
}

rt::Result<bool> AdapterMemory::SetIfNotExistFuncLock(const rt::Context& ctx, const rt::Any& key, const Func& f,
                                                      nanoseconds ttl) {
  rt::Any v;
  if (Find(*state_, key, &v)) return {false, nullptr};
  rt::error err = LockedStore(*state_, key, ttl, false, [&] { return Call(f, ctx); }).err;
  return {!err, err};
}

rt::error AdapterMemory::Set(const rt::Context& ctx, const rt::Any& key, const rt::Any& value, nanoseconds ttl) {
  MemoryState& s = *state_;
  const std::int64_t e = ExpiryOf(ttl);
  WriteHold hold(s.mu);
  s.StoreHeld(key, value, e);
  return nullptr;
}

rt::error AdapterMemory::SetMap(const rt::Context& ctx, const AnyAnyMap& data, nanoseconds ttl) {
  MemoryState& s = *state_;
  const std::int64_t e = ExpiryOf(ttl);
  WriteHold hold(s.mu);
  for (const auto& [key, value] : data) s.StoreHeld(key, value, e);
  return nullptr;
}

rt::Result<rt::Any> AdapterMemory::Remove(const rt::Context& ctx, std::span<const rt::Any> keys) {
  MemoryState& s = *state_;
  rt::Any last;
  WriteHold hold(s.mu);
  for (const rt::Any& key : keys) {
    Item* item = s.items.Find(key);
    if (!item) continue;
    last = std::move(item->v);
    s.items.Delete(key);
    s.events.push_back(detail::Event{key, 0, detail::Event::kRemove});
  }
  return {std::move(last), nullptr};
}

UpdateResult AdapterMemory::Update(const rt::Context& ctx, const rt::Any& key, const rt::Any& value) {
  MemoryState& s = *state_;
  WriteHold hold(s.mu);
  Item* item = s.items.Find(key);
  if (!item) return {};
  return {std::exchange(item->v, value), true, nullptr};
}

rt::Result<nanoseconds> AdapterMemory::UpdateExpire(const rt::Context& ctx, const rt::Any& key, nanoseconds ttl) {
  MemoryState& s = *state_;
  const std::int64_t e = ExpiryOf(ttl);
  WriteHold hold(s.mu);
  Item* item = s.items.Find(key);
  if (!item) return {kNoItem, nullptr};
  const nanoseconds left = MillisLeft(item->e, detail::NowMilli());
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
  rt::Map<rt::Any, Item> old = rt::Map<rt::Any, Item>::Make();
  {
    WriteHold hold(s.mu);
    std::swap(old, s.items);
    s.events.push_back(detail::Event{nullptr, 0, detail::Event::kClear});
  }
  return nullptr;  // the old items are freed outside the hold
}

rt::error AdapterMemory::Close(const rt::Context& ctx) {
  state_->closed.store(true);
  return nullptr;
}

}  // namespace ycache
