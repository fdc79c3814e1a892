// Running one adapter operation on a leased connection under a context:
// the watch stops it when the context ends, an error met then is the
// context's own, and a connection the operation left unusable is marked
// so that the pool drops it.
#pragma once

#include <type_traits>
#include <utility>

#include "database/ysql/errors.h"
#include "database/ysql/pool_state.h"
#include "database/ysql/rows.h"
#include "database/ysql/watchdog.h"

namespace ysql::detail {

inline rt::error& ErrorOf(rt::error& e) { return e; }
template <class T>
rt::error& ErrorOf(rt::Result<T>& r) {
  return r.err;
}

inline Watch WatchConn(const rt::Context& ctx, DriverConn& conn) {
  return Watch(ctx, [c = &conn] { c->Cancel(); });
}

// Settles the outcome of an operation that ran under ctx.
template <class R>
R Settle(const rt::Context& ctx, const Watch& watch, Lease& lease, R r) {
  rt::error& err = ErrorOf(r);
  if (err) {
    if (rt::error done = watch.Ended(ctx)) err = done;
    if (!lease.conn().Usable()) lease.MarkBroken();
  }
  return r;
}

// f(DriverConn&) runs under ctx.
template <class F>
auto Guarded(const rt::Context& ctx, Lease& lease, F&& f) -> std::invoke_result_t<F, DriverConn&> {
  using R = std::invoke_result_t<F, DriverConn&>;
  if (rt::error done = ctx.Err()) {
    R r{};
    ErrorOf(r) = done;
    return r;
  }
  Watch watch = WatchConn(ctx, lease.conn());
  return Settle(ctx, watch, lease, f(lease.conn()));
}

// query(DriverConn&) gives adapter rows; they become Rows that keep the
// lease and the watch until closed.
template <class F>
rt::Result<rt::Ptr<Rows>> GuardedQuery(const rt::Context& ctx, const LeasePtr& lease, F&& query) {
  if (rt::error done = ctx.Err()) return {nullptr, done};
  Watch watch = WatchConn(ctx, lease->conn());
  auto r = Settle(ctx, watch, *lease, query(lease->conn()));
  if (r.err) return {nullptr, r.err};
  return {rt::New<Rows>(ctx, lease, std::move(watch), std::move(r.value)), nullptr};
}

// Runs attempt(lease) on a connection of pool; when the adapter reports a
// connection broken before anything was sent, once more on a new one.
template <class F>
auto WithRetry(PoolState& pool, const rt::Context& ctx, F&& attempt) -> std::invoke_result_t<F, const LeasePtr&> {
  using R = std::invoke_result_t<F, const LeasePtr&>;
  for (int round = 0;; ++round) {
    auto [lease, err] = pool.Acquire(ctx, round > 0);
    if (err) {
      R r{};
      ErrorOf(r) = err;
      return r;
    }
    R r = attempt(lease);
    if (ErrorOf(r) != ErrBadConn()) return r;
    lease->MarkBroken();
    if (round > 0) return r;
  }
}

}  // namespace ysql::detail
