/*
 * Keeps values for reuse within a time limit. Put stamps a value with its expiry moment and
 * appends it; Get takes from the front, drops what has expired, and falls back to the creation
 * function or an error. New also registers a periodic job that clears out expired values and ends
 * itself after Close. The job and the pool's handles share one PoolState, which lives as long as
 * any of them holds it.
 */
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "container/ypool/item_list.h"
#include "container/ypool/ypool.h"
#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "internal/rt/panic.h"
#include "internal/rt/runtime_error.h"
#include "os/ytime/ytime.h"
#include "os/ytimer/ytimer.h"

namespace ypool {
namespace detail {

struct PoolState {
  PoolState(ytime::Duration t, NewFunc n, ExpireFunc e)
      : ttl(t), new_func(std::move(n)), expire_func(std::move(e)) {}

  // The settings are constant, so threads read them without a lock; closed is atomic and list
  // locks itself.
  const ytime::Duration ttl;
  const NewFunc new_func;
  const ExpireFunc expire_func;
  std::atomic<bool> closed{false};
  ItemList list;
};

namespace {

constexpr std::chrono::seconds kExpiryPeriod{1};

bool Expired(const Item& item) { return item.expire_at != 0 && ytime::TimestampMilli() >= item.expire_at; }

// Hands every stored value to the expiry callback, front first.
void ExpireAll(PoolState& pool) {
  while (std::optional<Item> item = pool.list.PopFront()) pool.expire_func(item->value);
}

// A run of the expiry job.
void CheckExpireItems(PoolState& pool) {
  if (pool.closed.load()) {
    if (pool.expire_func) ExpireAll(pool);
    ytimer::Exit();
  }
  // Must come before PopExpired, which compares just the time: items stamped 0 for "never" would
  // all count as expired.
  if (pool.ttl.v == 0) return;
  const std::int64_t now = ytime::TimestampMilli();
  while (std::optional<Item> item = pool.list.PopExpired(now)) {
    if (pool.expire_func) pool.expire_func(item->value);
  }
}

}  // namespace
}  // namespace detail

using detail::Item;
using detail::PoolState;

Pool New(ytime::Duration ttl, NewFunc new_func, ExpireFunc expire_func) {
  auto state = std::make_shared<PoolState>(ttl, std::move(new_func), std::move(expire_func));
  // The entry is left to end itself once the pool is closed.
  ytimer::AddSingleton(rt::Background(), detail::kExpiryPeriod,
                       [state](const rt::Context&) { detail::CheckExpireItems(*state); });
  return Pool(std::move(state));
}

PoolState& Pool::state() const {
  if (!state_) rt::PanicNilDereference();
  return *state_;
}

rt::error Pool::Put(rt::Any value) const {
  PoolState& pool = state();
  if (pool.closed.load()) return yerror::NewCode(ycode::CodeInvalidOperation, "pool is closed");
  std::int64_t expire_at = 0;
  // With a ttl of 1500 ms, a value put at 10000 expires at 11500.
  if (pool.ttl.v != 0) expire_at = ytime::TimestampMilli() + pool.ttl / ytime::Millisecond;
  pool.list.PushBack(std::move(value), expire_at);
  return nullptr;
}

void Pool::MustPut(rt::Any value) const {
  if (rt::error err = Put(std::move(value))) rt::Throw(err);
}

rt::Result<rt::Any> Pool::Get() const {
  PoolState& pool = state();
  while (!pool.closed.load()) {
    std::optional<Item> item = pool.list.PopFront();
    if (!item) break;
    if (!detail::Expired(*item)) return {std::move(item->value), nullptr};
    if (pool.expire_func) pool.expire_func(item->value);
  }
  // Also reached when the pool is closed: stored values are then held back, but new_func still
  // serves.
  if (pool.new_func) return pool.new_func();
  return {rt::Any(), yerror::NewCode(ycode::CodeInvalidOperation, "pool is empty")};
}

rt::Int Pool::Size() const { return state().list.Len(); }

void Pool::Clear() const {
  PoolState& pool = state();
  if (pool.expire_func) {
    // Popping one by one lets each value reach the callback, which runs outside the list's lock.
    detail::ExpireAll(pool);
  } else {
    pool.list.RemoveAll();
  }
}

// Sets just the flag; the next run of the job passes the remaining values to the expiry callback,
// if there is one.
void Pool::Close() const { state().closed.store(true); }

}  // namespace ypool
