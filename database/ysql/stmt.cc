/*
 * Runs a prepared statement either on a pool or inside one transaction. Each call converts its
 * arguments, asks Bind for a connection and the statement's form on it, and runs that form through
 * Guarded or GuardedQuery. The constructor used fills either the pool members or the transaction
 * members, and Bind tells the two cases apart by tx_.
 */
#include "database/ysql/stmt.h"

#include "database/ysql/conn_ops.h"
#include "database/ysql/tx_state.h"

namespace ysql {

// The connection a call runs on and the statement's form there.
struct Stmt::Bound {
  // The lease is held along with the form, because prepared is a bare pointer owned by the
  // connection's list or by tx_prepared_.
  detail::LeasePtr lease;
  DriverStmt* prepared = nullptr;
};

Stmt::Stmt(std::shared_ptr<detail::PoolState> pool, std::shared_ptr<detail::StmtShared> shared)
    : pool_(std::move(pool)), shared_(std::move(shared)) {}

Stmt::Stmt(std::shared_ptr<detail::TxState> tx, std::shared_ptr<detail::Lease> lease,
           std::unique_ptr<DriverStmt> prepared)
    : tx_(std::move(tx)), tx_lease_(std::move(lease)), tx_prepared_(std::move(prepared)) {}

Stmt::~Stmt() { (void)Close(); }

rt::Result<Stmt::Bound> Stmt::Bind(const rt::Context& ctx) {
  if (closed_) return {{}, ErrStmtClosed()};
  if (tx_) {
    auto [open, err] = tx_->Open();
    if (err) return {{}, err};
    return {Bound{tx_lease_, tx_prepared_.get()}, nullptr};
  }
  // The form on the pool connection a call gets, prepared there when it
  // has none yet.
  return detail::WithRetry(*pool_, ctx, [&](const detail::LeasePtr& lease) -> rt::Result<Bound> {
    detail::PoolConn& pc = lease->pool_conn();
    if (DriverStmt* known = pc.PreparedFor(shared_.get())) return {Bound{lease, known}, nullptr};
    auto [made, err] = detail::Guarded(ctx, *lease, [&](DriverConn& c) { return c.Prepare(shared_->sql); });
    if (err) return {{}, err};
    // Kept with the connection, so a later call that gets it finds the form through PreparedFor.
    pc.stmts.emplace_back(shared_, std::move(made));
    return {Bound{lease, pc.stmts.back().second.get()}, nullptr};
  });
}

rt::Result<Result> Stmt::ExecContext(const rt::Context& ctx, const rt::AnyList& args) {
  rt::Result<Values> converted = ToValues(args);
  if (converted.err) return {{}, converted.err};
  const Values& values = converted.value;
  rt::Result<Bound> bound = Bind(ctx);
  if (bound.err) return {{}, bound.err};
  DriverStmt* prepared = bound.value.prepared;
  auto [r, xerr] = detail::Guarded(ctx, *bound.value.lease, [&](DriverConn&) { return prepared->Exec(values); });
  return {Result(std::move(r)), xerr};
}

rt::Result<rt::Ptr<Rows>> Stmt::QueryContext(const rt::Context& ctx, const rt::AnyList& args) {
  rt::Result<Values> converted = ToValues(args);
  if (converted.err) return {nullptr, converted.err};
  const Values& values = converted.value;
  rt::Result<Bound> bound = Bind(ctx);
  if (bound.err) return {nullptr, bound.err};
  DriverStmt* prepared = bound.value.prepared;
  return detail::GuardedQuery(ctx, bound.value.lease, [&](DriverConn&) { return prepared->Query(values); });
}

rt::Ptr<Row> Stmt::QueryRowContext(const rt::Context& ctx, const rt::AnyList& args) {
  auto [rows, err] = QueryContext(ctx, args);
  // A failed query is not reported here: the error travels in the Row and comes out of Scan.
  return rt::New<Row>(std::move(rows), std::move(err));
}

rt::error Stmt::Close() {
  // The exchange lets one caller through, so a second Close, the destructor's included, does
  // nothing.
  if (closed_.exchange(true)) return nullptr;
  rt::error err;
  if (shared_) shared_->closed = true;  // the forms go when their connections are next given back
  if (tx_prepared_) err = tx_prepared_->Close();
  // The form goes before the lease, as it belongs to a connection that must still be held then.
  tx_prepared_.reset();
  tx_lease_.reset();
  return err;
}

}  // namespace ysql
