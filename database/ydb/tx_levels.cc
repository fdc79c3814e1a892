/*
 * Maps nested transaction levels onto save points. transactionCount_ holds the number of open
 * levels: Begin raises it, Commit and Rollback lower it, and at 0 those two end the real
 * transaction through the commit step. SavePoint and RollbackTo use the caller's names and leave
 * the count alone.
 */
#include <string>

#include "database/ydb/tx.h"
#include "database/ydb/tx_finish.h"

namespace ydb {

namespace {
// The save-point name of nested level n.
std::string PointName(rt::Int n) { return "transaction" + std::to_string(n); }
}  // namespace

std::string TXCore::transactionKeyForNestedPoint() {
  return db_->GetCore()->QuoteWord(PointName(transactionCount_));
}

rt::error TXCore::RunOnPoint(std::string_view statement, std::string_view quotedPoint) {
  std::string sql(statement);
  // The name is pasted into the text, so callers must quote it first.
  sql += quotedPoint;
  return Exec(sql).err;
}

rt::error TXCore::Begin() {
  rt::error err = RunOnPoint("SAVEPOINT ", transactionKeyForNestedPoint());
  if (!err) ++transactionCount_;
  return err;
}

// Finishes the innermost level, or the transaction at depth 0. The depth
// goes down only when the statement succeeded, so the names of later
// levels stay in step.
rt::error TXCore::FinishLevel(std::string_view pointStatement, std::string_view sql, std::string_view type) {
  if (transactionCount_ > 0) {
    // Begin names a level before raising the count, so the innermost name is one lower: at depth 2
    // it is "transaction1".
    rt::error err = RunOnPoint(pointStatement, db_->GetCore()->QuoteWord(PointName(transactionCount_ - 1)));
    if (!err) --transactionCount_;
    return err;
  }
  DoCommitInput in;
  in.Tx = tx_;
  in.Sql = std::string(sql);
  in.Type = std::string(type);
  in.IsTransaction = true;
  rt::error err = db_->DoCommit(ctx_, std::move(in)).err;
  // After a failed COMMIT the transaction stays open, so a Rollback can still be sent.
  if (!err) setClosed();
  return err;
}

rt::error TXCore::Commit() { return FinishLevel("RELEASE SAVEPOINT ", "COMMIT", kCommitTxCommit); }

rt::error TXCore::Rollback() { return FinishLevel("ROLLBACK TO SAVEPOINT ", "ROLLBACK", kCommitTxRollback); }

void TXCore::forgetLevelsAbove(rt::Int depth) {
  if (transactionCount_ > depth) transactionCount_ = depth;
}

rt::error TXCore::SavePoint(std::string_view point) {
  return RunOnPoint("SAVEPOINT ", db_->GetCore()->QuoteWord(point));
}

rt::error TXCore::RollbackTo(std::string_view point) {
  return RunOnPoint("ROLLBACK TO SAVEPOINT ", db_->GetCore()->QuoteWord(point));
}

rt::error TXCore::Transaction(const rt::Context& ctx, const TXFunc& f) {
  // Bound before Begin, because the SAVEPOINT runs with ctx_.
  ctx_ = ctx;
  if (!TXFromCtx(ctx_, db_->GetGroup())) ctx_ = WithTX(ctx_, rt::Ptr<TX>(shared_from_this()));
  if (rt::error err = Begin()) return err;
  // The count is read after Begin: from 0 it is now 1, the depth at which this level must finish.
  return detail::RunAndFinish(rt::Ptr<TX>(shared_from_this()), transactionCount_, ctx_, f);
}

}  // namespace ydb
