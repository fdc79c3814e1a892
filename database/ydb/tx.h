// An open transaction of a database object and how it travels in contexts.
//
//   auto [out, err] = db->DoCommit(ctx, {.Db = pool, .Sql = "BEGIN", .Type = "DB.Begin"});
//   rt::Context txctx = ydb::WithTX(out.Tx->GetCtx(), out.Tx);
//   db->Exec(txctx, "INSERT INTO t(id) VALUES(?)", {1});   // runs inside it
//   ydb::TXFromCtx(txctx, db->GetGroup());                  // the transaction, while open
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "database/ydb/db.h"
#include "internal/rt/context.h"
#include "internal/rt/ptr.h"

namespace ysql {
class Tx;
}

namespace ydb {

class Model;

// The operations of an open transaction.
class TX {
 public:
  virtual ~TX() = default;
  // Rebinds the transaction to ctx and gives it.
  virtual rt::Ptr<TX> Ctx(const rt::Context& ctx) = 0;
  virtual rt::Context GetCtx() = 0;
  // The database object the transaction belongs to.
  virtual rt::Ptr<DB> GetDB() = 0;
  virtual rt::Ptr<ysql::Tx> GetSqlTX() = 0;
  virtual bool IsClosed() = 0;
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

  rt::Ptr<TX> Ctx(const rt::Context& ctx) override;
  rt::Context GetCtx() override { return ctx_; }
  rt::Ptr<DB> GetDB() override { return db_; }
  rt::Ptr<ysql::Tx> GetSqlTX() override { return tx_; }
  bool IsClosed() override { return isClosed_; }
  // Query builders bound to the transaction (model.cc).
  rt::Ptr<ydb::Model> Model(const rt::AnyList& tableNameQueryOrStruct = {});
  rt::Ptr<ydb::Model> RawModel(std::string_view rawSql, const rt::AnyList& args = {});
  rt::Ptr<ydb::Model> With(const rt::Any& object);

  const PoolPtr& master() const { return master_; }
  const std::string& transactionId() const { return transactionId_; }
  rt::Int transactionCount() const { return transactionCount_; }
  // Marks the transaction finished: contexts no longer find it, and the
  // slots that held it let go of it.
  void setClosed();
  // Files slot as one that holds this transaction.
  void keptIn(const rt::Ptr<detail::TxSlot>& slot);

 private:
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
