// A pool of reusable values with a time to live, a factory for when the
// pool has none, and a callback for values that leave it other than by Get.
//
//   ypool::Pool conns = ypool::New(10s, [] { return Dial(addr); },
//                                  [](const rt::Any& c) { CloseConn(c); });
//   auto [conn, err] = conns.Get();   // the oldest live value, else Dial
//   rt::error err2 = conns.Put(conn);
//
// Values come out of Get in the order they were put. A value lives TTL from
// its Put (a TTL of 0: for ever); Get passes expired values to the expiry
// callback and goes on with the next, and a job on the default timer, once
// a second, does the same with the expired values at the front. Close
// marks the pool closed: Put fails, Get no longer hands out stored values,
// and the job's next run passes every stored value to the expiry callback
// and ends the job.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <utility>

#include "internal/rt/any.h"
#include "internal/rt/error.h"
#include "internal/rt/method.h"
#include "internal/rt/record.h"
#include "internal/rt/scalar.h"
#include "os/ytime/std_time.h"

namespace ypool {

// Makes a value when Get finds none; its error reaches Get's caller.
using NewFunc = std::function<rt::Result<rt::Any>()>;
// Given each value that leaves the pool by expiry, Clear or closing; it may
// be called from a caller's task and the timer's at once.
using ExpireFunc = std::function<void(const rt::Any& value)>;

namespace detail {
struct PoolState;
}

// A shared handle: copies refer to the same pool. The expiry job holds the
// pool until it is closed. A default-made Pool is Go's zero record: it has
// no pool, and every operation on it panics as a nil dereference does.
class Pool {
 public:
  YX_RECORD(Pool, "github.com/yondo/yx/container/ypool");
  Pool() = default;

  // Fails with CodeInvalidOperation, "pool is closed", once closed.
  rt::error Put(rt::Any value) const;
  // Put, panicking with its error.
  void MustPut(rt::Any value) const;

  // The oldest live stored value, else what the factory makes, else an
  // error with CodeInvalidOperation, "pool is empty". A closed pool goes
  // straight to the factory.
  rt::Result<rt::Any> Get() const;

  // The values stored, expired ones not yet removed included.
  rt::Int Size() const;

  // Removes every stored value, giving each to the expiry callback, front
  // first, when there is one.
  void Clear() const;

  void Close() const;

  YX_METHOD(Clear);
  YX_METHOD(Close);
  YX_METHOD(Get);
  YX_METHOD(MustPut);
  YX_METHOD(Put);
  YX_METHOD(Size);

 private:
  detail::PoolState& state() const;

  friend Pool New(ytime::Duration ttl, NewFunc new_func, ExpireFunc expire_func);
  explicit Pool(std::shared_ptr<detail::PoolState> state) : state_(std::move(state)) {}
  std::shared_ptr<detail::PoolState> state_;
};

// An open pool whose values live ttl (0: for ever; below 0: already expired
// when put); new_func and expire_func may be empty. Adds the pool's expiry
// job to the default timer, a singleton every second.
Pool New(ytime::Duration ttl, NewFunc new_func = nullptr, ExpireFunc expire_func = nullptr);
inline Pool New(std::chrono::nanoseconds ttl, NewFunc new_func = nullptr, ExpireFunc expire_func = nullptr) {
  return New(ytime::Duration(ttl.count()), std::move(new_func), std::move(expire_func));
}

}  // namespace ypool
