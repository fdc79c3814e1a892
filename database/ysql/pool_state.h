// The inside of a pool: its connections, idle and leased, the waiters for
// one, the limits and the counts. A Lease holds one connection for one user
// (a call, a transaction, open rows) and gives it back when the last holder
// drops it.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "database/ysql/driver.h"
#include "database/ysql/pool_stats.h"
#include "internal/rt/context.h"

namespace ysql::detail {

using Steady = std::chrono::steady_clock;

// What pool statements share with the connections they were prepared on.
struct StmtShared {
  std::string sql;
  std::atomic<bool> closed{false};
};

struct PoolConn {
  std::unique_ptr<DriverConn> conn;
  Steady::time_point created;
  bool broken = false;
  // The prepared forms of pool statements on this connection; declared
  // after conn, so they go before it.
  std::vector<std::pair<std::weak_ptr<StmtShared>, std::unique_ptr<DriverStmt>>> stmts;

  // The prepared form of s here, or null.
  DriverStmt* PreparedFor(const StmtShared* s) const;
  // Drops the forms of statements closed or gone.
  void DropClosedStmts();
};

class PoolState;

class Lease {
 public:
  Lease(std::shared_ptr<PoolState> pool, std::unique_ptr<PoolConn> pc) : pool_(std::move(pool)), pc_(std::move(pc)) {}
  Lease(const Lease&) = delete;
  Lease& operator=(const Lease&) = delete;
  ~Lease();

  DriverConn& conn() const { return *pc_->conn; }
  PoolConn& pool_conn() const { return *pc_; }
  // The connection is not to be used again.
  void MarkBroken() { pc_->broken = true; }

 private:
  std::shared_ptr<PoolState> pool_;
  std::unique_ptr<PoolConn> pc_;
};
using LeasePtr = std::shared_ptr<Lease>;

class PoolState : public std::enable_shared_from_this<PoolState> {
 public:
  explicit PoolState(std::shared_ptr<Connector> connector) : connector_(std::move(connector)) {}

  // An idle connection (expired and unusable ones are closed on the way) or
  // a new one while under the open limit; otherwise waits in arrival order
  // for one, until ctx is done. A fresh acquire skips the idle ones.
  rt::Result<LeasePtr> Acquire(const rt::Context& ctx, bool fresh = false);
  void Release(std::unique_ptr<PoolConn> pc);

  void SetMaxIdle(std::int64_t n);
  void SetMaxOpen(std::int64_t n);
  void SetLifetime(Steady::duration d);
  PoolStats Stats();
  rt::error Close();

 private:
  struct Waiter {
    std::unique_ptr<PoolConn> handed;  // a connection given by a release
    bool may_open = false;             // room to open one was made
    bool woken = false;                // the context ended the wait
  };

  bool ExpiredLocked(const PoolConn& pc) const;
  // Gives the room of a closed connection to the first waiter.
  void WakeOpenerLocked();
  rt::Result<LeasePtr> OpenNew(const rt::Context& ctx);
  LeasePtr Wrap(std::unique_ptr<PoolConn> pc);

  const std::shared_ptr<Connector> connector_;
  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<std::unique_ptr<PoolConn>> idle_;
  std::deque<Waiter*> waiters_;
  bool closed_ = false;
  std::int64_t max_idle_ = kDefaultMaxIdleConns;
  std::int64_t max_open_ = 0;
  Steady::duration lifetime_{0};
  std::int64_t open_ = 0;  // open or being opened
  std::int64_t in_use_ = 0;
  std::int64_t wait_count_ = 0;
  std::int64_t opened_ = 0;
  std::int64_t max_idle_closed_ = 0;
  std::int64_t max_lifetime_closed_ = 0;
};

}  // namespace ysql::detail
