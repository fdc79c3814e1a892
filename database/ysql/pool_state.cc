/*
 * Moves connections between the idle list, leases and waiting callers, with one mutex over the
 * lists and counts. Acquire reuses, opens or queues; dropping the last LeasePtr ends in Release,
 * which hands the connection to the first waiter, keeps it idle or closes it. open_ counts a
 * connection before it is opened, so connecting can run without the lock while its room is held.
 * Connections being closed are destroyed after the lock is let go.
 */
#include "database/ysql/pool_state.h"

#include <algorithm>

#include "database/ysql/errors.h"
#include "database/ysql/watchdog.h"

namespace ysql::detail {

DriverStmt* PoolConn::PreparedFor(const StmtShared* s) const {
  for (const auto& [owner, stmt] : stmts) {
    // A statement that is gone locks to null and cannot match, even if a new one has the same
    // address.
    if (owner.lock().get() == s) return stmt.get();
  }
  return nullptr;
}

void PoolConn::DropClosedStmts() {
  std::erase_if(stmts, [](const auto& entry) {
    const auto owner = entry.first.lock();
    return !owner || owner->closed.load();
  });
}

Lease::~Lease() {
  // Must come before Release, after which another thread may be using the connection.
  pc_->DropClosedStmts();
  pool_->Release(std::move(pc_));
}

bool PoolState::ExpiredLocked(const PoolConn& pc) const {
  return lifetime_ > Steady::duration::zero() && Steady::now() - pc.created >= lifetime_;
}

void PoolState::WakeOpenerLocked() {
  if (waiters_.empty()) return;
  Waiter* w = waiters_.front();
  waiters_.pop_front();
  w->may_open = true;
  // Counted here for the waiter, so that no other caller can take the room before it wakes.
  ++open_;
  cv_.notify_all();
}

LeasePtr PoolState::Wrap(std::unique_ptr<PoolConn> pc) {
  return std::make_shared<Lease>(shared_from_this(), std::move(pc));
}

rt::Result<LeasePtr> PoolState::OpenNew(const rt::Context& ctx) {
  // The room for it is counted in open_ already.
  auto [conn, err] = connector_->Connect();
  std::lock_guard lock(mu_);
  if (err || ctx.Err() || closed_) {
    --open_;
    WakeOpenerLocked();
    if (!err) err = closed_ ? ErrPoolClosed() : ctx.Err();
    return {nullptr, err};
  }
  ++opened_;
  ++in_use_;
  auto pc = std::make_unique<PoolConn>();
  pc->conn = std::move(conn);
  pc->created = Steady::now();
  return {Wrap(std::move(pc)), nullptr};
}

rt::Result<LeasePtr> PoolState::Acquire(const rt::Context& ctx, bool fresh) {
  std::vector<std::unique_ptr<PoolConn>> discarded;  // closed outside the lock
  std::unique_lock lock(mu_);
  if (closed_) return {nullptr, ErrPoolClosed()};
  if (rt::error err = ctx.Err()) return {nullptr, err};
  while (!fresh && !idle_.empty()) {
    // The most recently returned connection is used first, while SetMaxIdle drops from the other
    // end.
    std::unique_ptr<PoolConn> pc = std::move(idle_.back());
    idle_.pop_back();
    const bool expired = ExpiredLocked(*pc);
    if (expired || !pc->conn->Usable()) {
      if (expired) ++max_lifetime_closed_;
      --open_;
      discarded.push_back(std::move(pc));
      continue;
    }
    ++in_use_;
    lock.unlock();
    return {Wrap(std::move(pc)), nullptr};
  }
  if (max_open_ <= 0 || open_ < max_open_) {
    ++open_;
    // OpenNew locks mu_ itself, and a slow connect must not hold up the pool.
    lock.unlock();
    discarded.clear();
    return OpenNew(ctx);
  }

  // Lives on this stack with its address in waiters_, so no path may return while it is still
  // queued: whoever sets handed or may_open removes it, otherwise it is erased below.
  Waiter self;
  waiters_.push_back(&self);
  ++wait_count_;
  lock.unlock();
  discarded.clear();
  rt::error ended;
  {
    // The watch wakes the wait when the context ends; it is made and ended
    // without the pool's lock, which its stop action takes.
    Watch watch(ctx, [this, &self] {
      std::lock_guard guard(mu_);
      self.woken = true;
      cv_.notify_all();
    });
    lock.lock();
    cv_.wait(lock, [&] { return self.handed || self.may_open || self.woken || closed_; });
    lock.unlock();
    ended = watch.Ended(ctx);
  }
  lock.lock();
  // Tested before the context and the close, so that a connection already handed over is not lost.
  if (self.handed) {
    ++in_use_;
    lock.unlock();
    return {Wrap(std::move(self.handed)), nullptr};
  }
  if (self.may_open) {
    lock.unlock();
    return OpenNew(ctx);
  }
  // Ended by the context or the pool's close: leave the queue.
  waiters_.erase(std::remove(waiters_.begin(), waiters_.end(), &self), waiters_.end());
  if (closed_) return {nullptr, ErrPoolClosed()};
  return {nullptr, ended};
}

void PoolState::Release(std::unique_ptr<PoolConn> pc) {
  std::unique_ptr<PoolConn> closing;
  std::lock_guard lock(mu_);
  --in_use_;
  const bool expired = ExpiredLocked(*pc);
  if (closed_ || pc->broken || expired || !pc->conn->Usable()) {
    if (expired) ++max_lifetime_closed_;
    --open_;
    closing = std::move(pc);
    WakeOpenerLocked();
  } else if (!waiters_.empty()) {
    Waiter* w = waiters_.front();
    waiters_.pop_front();
    // Goes straight to the waiter without entering idle_, so open_ stays the same and a later
    // caller cannot overtake.
    w->handed = std::move(pc);
    cv_.notify_all();
  } else if (static_cast<std::int64_t>(idle_.size()) < max_idle_) {
    idle_.push_back(std::move(pc));
  } else {
    ++max_idle_closed_;
    --open_;
    closing = std::move(pc);
  }
  // closing goes after the lock: declared before it.
}

void PoolState::SetMaxIdle(std::int64_t n) {
  std::vector<std::unique_ptr<PoolConn>> closing;
  std::lock_guard lock(mu_);
  max_idle_ = std::max<std::int64_t>(n, 0);
  if (max_open_ > 0 && max_idle_ > max_open_) max_idle_ = max_open_;
  while (static_cast<std::int64_t>(idle_.size()) > max_idle_) {
    closing.push_back(std::move(idle_.front()));
    idle_.pop_front();
    ++max_idle_closed_;
    --open_;
  }
}

void PoolState::SetMaxOpen(std::int64_t n) {
  {
    std::lock_guard lock(mu_);
    // Each wake raises open_, which ends the loop below: going from 2 to 4 with 2 open and 3
    // waiting wakes two.
    max_open_ = std::max<std::int64_t>(n, 0);
    // Room made for waiters by a raised limit.
    while (!waiters_.empty() && (max_open_ == 0 || open_ < max_open_)) WakeOpenerLocked();
  }
  if (n > 0) {
    std::int64_t idle_limit;
    {
      std::lock_guard lock(mu_);
      // The idle limit can only fall here: 2 becomes 1 under SetMaxOpen(1), and a later
      // SetMaxOpen(10) leaves it at 1.
      idle_limit = std::min(max_idle_, max_open_);
    }
    SetMaxIdle(idle_limit);
  }
}

void PoolState::SetLifetime(Steady::duration d) {
  std::lock_guard lock(mu_);
  lifetime_ = std::max(d, Steady::duration::zero());
}

PoolStats PoolState::Stats() {
  std::lock_guard lock(mu_);
  PoolStats s;
  s.MaxOpenConnections = max_open_;
  s.MaxIdleConnections = max_idle_;
  s.MaxLifetime = ytime::Duration{std::chrono::duration_cast<std::chrono::nanoseconds>(lifetime_).count()};
  // Can exceed InUse plus Idle while a connection is being opened or handed to a waiter.
  s.OpenConnections = open_;
  s.InUse = in_use_;
  s.Idle = static_cast<std::int64_t>(idle_.size());
  s.WaitCount = wait_count_;
  s.Opened = opened_;
  s.MaxIdleClosed = max_idle_closed_;
  s.MaxLifetimeClosed = max_lifetime_closed_;
  return s;
}

rt::error PoolState::Close() {
  std::deque<std::unique_ptr<PoolConn>> closing;
  std::lock_guard lock(mu_);
  if (closed_) return nullptr;
  closed_ = true;
  // Only idle connections are taken off here; leased ones are counted out by Release, which sees
  // closed_.
  open_ -= static_cast<std::int64_t>(idle_.size());
  closing.swap(idle_);
  cv_.notify_all();
  return nullptr;
}

}  // namespace ysql::detail
