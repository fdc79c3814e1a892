// A prepared statement. On a pool it is the text plus a prepared form per
// connection, prepared again on whichever connection a call gets; on a
// transaction it is bound to the transaction's connection. A pool
// statement serves any number of tasks at once.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "database/ysql/result.h"
#include "database/ysql/rows.h"
#include "internal/rt/any.h"
#include "internal/rt/context.h"
#include "internal/rt/ptr.h"

namespace ysql {

namespace detail {
class PoolState;
class Lease;
struct StmtShared;
struct TxState;
}  // namespace detail

class Stmt {
 public:
  // On a pool.
  Stmt(std::shared_ptr<detail::PoolState> pool, std::shared_ptr<detail::StmtShared> shared);
  // On a transaction, with the form prepared on its connection.
  Stmt(std::shared_ptr<detail::TxState> tx, std::shared_ptr<detail::Lease> lease,
       std::unique_ptr<DriverStmt> prepared);
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
  ~Stmt();

  rt::Result<Result> ExecContext(const rt::Context& ctx, const rt::AnyList& args = {});
  rt::Result<rt::Ptr<Rows>> QueryContext(const rt::Context& ctx, const rt::AnyList& args = {});
  rt::Ptr<Row> QueryRowContext(const rt::Context& ctx, const rt::AnyList& args = {});
  rt::error Close();

 private:
  struct Bound;
  rt::Result<Bound> Bind(const rt::Context& ctx);

  std::shared_ptr<detail::PoolState> pool_;
  std::shared_ptr<detail::StmtShared> shared_;
  std::shared_ptr<detail::TxState> tx_;
  std::shared_ptr<detail::Lease> tx_lease_;
  std::unique_ptr<DriverStmt> tx_prepared_;
  std::atomic<bool> closed_{false};
};

}  // namespace ysql
