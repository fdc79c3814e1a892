// Transactions of a database object, their nested levels and how they
// travel in contexts.
//
//   rt::error err = db->Transaction(ctx, [&](const rt::Context& txctx, rt::Ptr<ydb::TX> tx) -> rt::error {
//     db->Exec(txctx, "INSERT INTO t(id) VALUES(?)", {1});   // runs inside it
//     return db->Transaction(txctx, inner);                  // a nested level (save point)
//   });                                                      // committed, or rolled back on error
//
//   auto [tx, berr] = db->Begin(ctx);
//   auto [res, xerr] = tx->Exec("UPDATE t SET n=n+1 WHERE id=?", {1});
//   rt::error cerr = tx->Commit();
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "database/ydb/db.h"
#include "database/ydb/record.h"
#include "database/ydb/result.h"
#include "database/ydb/sql_result.h"
#include "internal/rt/context.h"
#include "internal/rt/ptr.h"

namespace ysql {
class Tx;
}

namespace ydb {

class Model;

// The operations of an open transaction. Its statements run with the
// context it is bound to.
class TX {
 public:
  virtual ~TX() = default;
  // Opens a nested level (a save point).
  virtual rt::error Begin() = 0;
  // Commits, or releases the innermost save point.
  virtual rt::error Commit() = 0;
  // Rebinds the transaction to ctx and gives it.
  virtual rt::Ptr<TX> Ctx(const rt::Context& ctx) = 0;
  // The writes by table name go through a model of the table bound to the
  // transaction and its context.
  virtual rt::Result<SqlResult> Delete(std::string_view table, const rt::Any& condition,
                                       const rt::AnyList& args = {}) = 0;
  virtual rt::Result<SqlResult> Exec(std::string_view sql, const rt::AnyList& args = {}) = 0;
  // The same as Query.
  virtual rt::Result<Result> GetAll(std::string_view sql, const rt::AnyList& args = {}) = 0;
  // The count of a query, its text rewritten as the object's GetCount does.
  virtual rt::Result<std::int64_t> GetCount(std::string_view sql, const rt::AnyList& args = {}) = 0;
  virtual rt::Context GetCtx() = 0;
  // The database object the transaction belongs to.
  virtual rt::Ptr<DB> GetDB() = 0;
  // The first row, or an empty record.
  virtual rt::Result<Record> GetOne(std::string_view sql, const rt::AnyList& args = {}) = 0;
  // Fills a record (from the first row) or a list of records.
  virtual rt::error GetScan(const yconv::Pointer& target, std::string_view sql, const rt::AnyList& args = {}) = 0;
  virtual rt::Ptr<ysql::Tx> GetSqlTX() = 0;
  virtual rt::error GetStruct(const yconv::Pointer& target, std::string_view sql, const rt::AnyList& args = {}) = 0;
  virtual rt::error GetStructs(const yconv::Pointer& target, std::string_view sql,
                               const rt::AnyList& args = {}) = 0;
  // The first column of the first row; an empty Var when there is no row.
  virtual rt::Result<yvar::Var> GetValue(std::string_view sql, const rt::AnyList& args = {}) = 0;
  virtual rt::Result<SqlResult> Insert(std::string_view table, const rt::Any& data, rt::Int batch = 0) = 0;
  virtual rt::Result<std::int64_t> InsertAndGetId(std::string_view table, const rt::Any& data,
                                                  rt::Int batch = 0) = 0;
  virtual rt::Result<SqlResult> InsertIgnore(std::string_view table, const rt::Any& data, rt::Int batch = 0) = 0;
  virtual bool IsClosed() = 0;
  // A model bound to the transaction.
  virtual rt::Ptr<ydb::Model> Model(const rt::AnyList& tableNameQueryOrStruct = {}) = 0;
  virtual rt::Result<rt::Ptr<Stmt>> Prepare(std::string_view sql) = 0;
  virtual rt::Result<Result> Query(std::string_view sql, const rt::AnyList& args = {}) = 0;
  // A raw statement's model (trusted SQL) bound to the transaction.
  virtual rt::Ptr<ydb::Model> RawModel(std::string_view rawSql, const rt::AnyList& args = {}) = 0;
  virtual rt::Result<SqlResult> Replace(std::string_view table, const rt::Any& data, rt::Int batch = 0) = 0;
  // Rolls back, or rolls back to the innermost save point.
  virtual rt::error Rollback() = 0;
  // Rolls back to a save point set with SavePoint.
  virtual rt::error RollbackTo(std::string_view point) = 0;
  virtual rt::Result<SqlResult> Save(std::string_view table, const rt::Any& data, rt::Int batch = 0) = 0;
  virtual rt::error SavePoint(std::string_view point) = 0;
  // Runs f in a nested level: released when f returns no error, rolled
  // back to otherwise (a throw of f counts as its error).
  virtual rt::error Transaction(const rt::Context& ctx, const TXFunc& f) = 0;
  virtual rt::Result<SqlResult> Update(std::string_view table, const rt::Any& data, const rt::Any& condition,
                                       const rt::AnyList& args = {}) = 0;
  // A model of the record's table that loads the record's relations.
  virtual rt::Ptr<ydb::Model> With(const rt::Any& object) = 0;
};

namespace detail {
// What a context holds under a group's transaction key. The transaction's
// own context holds it too, so the transaction lets go of every slot it
// was stored in once it is closed.
struct TxSlot {
  YX_RECORD(TxSlot, kPkgPath);
  rt::Ptr<TX> tx;
};
}  // namespace detail

// One open transaction, as the commit step makes it at "DB.Begin".
class TXCore : public TX, public std::enable_shared_from_this<TXCore> {
 public:
  TXCore(rt::Ptr<DB> db, rt::Ptr<ysql::Tx> tx, rt::Context ctx, PoolPtr master, std::string transactionId)
      : db_(std::move(db)), tx_(std::move(tx)), ctx_(std::move(ctx)), master_(std::move(master)),
        transactionId_(std::move(transactionId)) {}

  // Nested levels (tx_levels.cc).
  rt::error Begin() override;
  rt::error Commit() override;
  rt::error Rollback() override;
  rt::error RollbackTo(std::string_view point) override;
  rt::error SavePoint(std::string_view point) override;
  rt::error Transaction(const rt::Context& ctx, const TXFunc& f) override;
  // Lowers the depth to depth: the levels above it failed to finish, and
  // finishing the level at depth finishes them in the database as well.
  void forgetLevelsAbove(rt::Int depth);
  // The quoted save-point name of the current depth.
  std::string transactionKeyForNestedPoint();

  // Statements on the transaction's connection (tx_statements.cc).
  rt::Result<SqlResult> Exec(std::string_view sql, const rt::AnyList& args = {}) override;
  rt::Result<Result> GetAll(std::string_view sql, const rt::AnyList& args = {}) override;
  rt::Result<std::int64_t> GetCount(std::string_view sql, const rt::AnyList& args = {}) override;
  rt::Result<Record> GetOne(std::string_view sql, const rt::AnyList& args = {}) override;
  rt::error GetScan(const yconv::Pointer& target, std::string_view sql, const rt::AnyList& args = {}) override;
  rt::error GetStruct(const yconv::Pointer& target, std::string_view sql, const rt::AnyList& args = {}) override;
  rt::error GetStructs(const yconv::Pointer& target, std::string_view sql, const rt::AnyList& args = {}) override;
  rt::Result<yvar::Var> GetValue(std::string_view sql, const rt::AnyList& args = {}) override;
  rt::Result<rt::Ptr<Stmt>> Prepare(std::string_view sql) override;
  rt::Result<Result> Query(std::string_view sql, const rt::AnyList& args = {}) override;

  rt::Ptr<TX> Ctx(const rt::Context& ctx) override;
  rt::Context GetCtx() override { return ctx_; }
  rt::Ptr<DB> GetDB() override { return db_; }
  rt::Ptr<ysql::Tx> GetSqlTX() override { return tx_; }
  bool IsClosed() override { return isClosed_; }
  // Query builders bound to the transaction (model.cc).
  rt::Ptr<ydb::Model> Model(const rt::AnyList& tableNameQueryOrStruct = {}) override;
  rt::Ptr<ydb::Model> RawModel(std::string_view rawSql, const rt::AnyList& args = {}) override;
  rt::Ptr<ydb::Model> With(const rt::Any& object) override;
  // Writes by table name bound to the transaction (tx_model_writes.cc).
  rt::Result<SqlResult> Insert(std::string_view table, const rt::Any& data, rt::Int batch = 0) override;
  rt::Result<SqlResult> InsertIgnore(std::string_view table, const rt::Any& data, rt::Int batch = 0) override;
  rt::Result<std::int64_t> InsertAndGetId(std::string_view table, const rt::Any& data, rt::Int batch = 0) override;
  rt::Result<SqlResult> Replace(std::string_view table, const rt::Any& data, rt::Int batch = 0) override;
  rt::Result<SqlResult> Save(std::string_view table, const rt::Any& data, rt::Int batch = 0) override;
  rt::Result<SqlResult> Update(std::string_view table, const rt::Any& data, const rt::Any& condition,
                               const rt::AnyList& args = {}) override;
  rt::Result<SqlResult> Delete(std::string_view table, const rt::Any& condition,
                               const rt::AnyList& args = {}) override;

  const PoolPtr& master() const { return master_; }
  const std::string& transactionId() const { return transactionId_; }
  rt::Int transactionCount() const { return transactionCount_; }
  // Marks the transaction finished: contexts no longer find it, and the
  // slots that held it let go of it.
  void setClosed();
  // Files slot as one that holds this transaction.
  void keptIn(const rt::Ptr<detail::TxSlot>& slot);

 private:
  // A link over the transaction's connection.
  LinkPtr link() const;
  // Runs statement followed by the quoted save-point name.
  rt::error RunOnPoint(std::string_view statement, std::string_view point);
  rt::error FinishLevel(std::string_view pointStatement, std::string_view sql, std::string_view type);

  rt::Ptr<DB> db_;
  rt::Ptr<ysql::Tx> tx_;
  rt::Context ctx_;
  PoolPtr master_;
  std::string transactionId_;
  rt::Int transactionCount_ = 0;
  bool isClosed_ = false;
  std::mutex slots_mu_;
  std::vector<std::weak_ptr<detail::TxSlot>> slots_;
};

// The context key of the group's transaction: "TransactionObjectForGroup_" + group.
rt::Any transactionKeyForContext(std::string_view group);
// The key of the transaction number in a transaction's context.
const rt::Any& transactionIdKeyForContext();
// The process-wide transaction numbers: each "DB.Begin" takes the next, from 1.
std::atomic<std::uint64_t>& transactionIdGenerator();

// ctx carrying tx under the key of its object's group; ctx itself when it
// already carries an open transaction of the group, or the object's own
// context when that one does.
rt::Context WithTX(const rt::Context& ctx, const rt::Ptr<TX>& tx);
// The open transaction of the group that ctx carries, rebound to ctx; none
// when there is none or it is closed.
rt::Ptr<TX> TXFromCtx(const rt::Context& ctx, std::string_view group);

}  // namespace ydb
