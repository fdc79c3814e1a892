/*
 * Runs statements on the one connection a transaction holds, and ends the transaction once. The
 * lease in state_ marks it as open: the calls that run or prepare SQL get it through Open, and
 * Finish moves it out. The state is shared with the statements made by PrepareContext, so they too
 * are refused after the end.
 */
#include "database/ysql/tx.h"

#include "database/ysql/conn_ops.h"
#include "database/ysql/tx_state.h"

namespace ysql {

Tx::Tx(std::shared_ptr<detail::Lease> lease) : state_(std::make_shared<detail::TxState>()) {
  state_->lease = std::move(lease);
}

// Rolls back what was left unfinished. After a Commit or Rollback, Finish just returns ErrTxDone,
// which is dropped.
Tx::~Tx() { (void)Finish(false); }

rt::Result<Result> Tx::ExecContext(const rt::Context& ctx, const std::string& sql, const rt::AnyList& args) {
  // Checked before the arguments, so a finished transaction reports ErrTxDone even when they
  // cannot be converted.
  auto [lease, err] = state_->Open();
  if (err) return {{}, err};
  rt::Result<Values> converted = ToValues(args);
  if (converted.err) return {{}, converted.err};
  const Values& values = converted.value;
  auto [r, xerr] = detail::Guarded(ctx, *lease, [&](DriverConn& c) { return c.Exec(sql, values); });
  return {Result(std::move(r)), xerr};
}

rt::Result<rt::Ptr<Rows>> Tx::QueryContext(const rt::Context& ctx, const std::string& sql,
                                           const rt::AnyList& args) {
  auto [lease, err] = state_->Open();
  if (err) return {nullptr, err};
  rt::Result<Values> converted = ToValues(args);
  if (converted.err) return {nullptr, converted.err};
  const Values& values = converted.value;
  return detail::GuardedQuery(ctx, lease, [&](DriverConn& c) { return c.Query(sql, values); });
}

rt::Ptr<Row> Tx::QueryRowContext(const rt::Context& ctx, const std::string& sql, const rt::AnyList& args) {
  auto [rows, err] = QueryContext(ctx, sql, args);
  return rt::New<Row>(std::move(rows), std::move(err));
}

rt::Result<rt::Ptr<Stmt>> Tx::PrepareContext(const rt::Context& ctx, const std::string& sql) {
  auto [lease, err] = state_->Open();
  if (err) return {nullptr, err};
  auto [prepared, perr] = detail::Guarded(ctx, *lease, [&](DriverConn& c) { return c.Prepare(sql); });
  if (perr) return {nullptr, perr};
  return {rt::New<Stmt>(state_, lease, std::move(prepared)), nullptr};
}

rt::error Tx::Commit() { return Finish(true); }
rt::error Tx::Rollback() { return Finish(false); }

rt::error Tx::Finish(bool commit) {
  detail::LeasePtr lease;
  {
    std::lock_guard lock(state_->mu);
    if (!state_->lease) return ErrTxDone();
    // The move leaves state_->lease null, so of two calls racing to finish, one gets the lease and
    // the other ErrTxDone. The driver's commit or rollback then runs outside the lock.
    lease = std::move(state_->lease);
  }
  DriverConn& c = lease->conn();
  rt::error err = commit ? c.Commit() : c.Rollback();
  // A connection whose transaction did not end cleanly may still be inside
  // it: it is not used again.
  if (err) lease->MarkBroken();
  return err;
}

}  // namespace ysql
