/*
 * Opens transactions on the master pool and runs the closure form. Transaction joins an open
 * transaction of the group as a nested level, or else begins one and leaves its commit or rollback
 * to RunAndFinish.
 */
#include <string>

#include "database/ydb/tx.h"
#include "database/ydb/tx_finish.h"
#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"

namespace ydb {

rt::Result<rt::Ptr<TX>> Core::Begin(const rt::Context& ctx) { return doBeginCtx(ctx); }

rt::Result<rt::Ptr<TX>> Core::doBeginCtx(const rt::Context& ctx) {
  auto [pool, err] = db()->Master();
  if (err) return {nullptr, err};
  // A null pool can come without an error, so it gets one here.
  if (!pool) {
    return {nullptr, yerror::NewCodef(ycode::CodeNotSupported, "database driver of type \"%s\" gives no pool",
                                      GetConfig().Type)};
  }
  DoCommitInput in;
  in.Db = std::move(pool);
  in.Sql = "BEGIN";
  in.Type = std::string(kCommitBegin);
  in.IsTransaction = true;
  auto [out, berr] = db()->DoCommit(ctx, std::move(in));
  return {std::move(out.Tx), std::move(berr)};
}

rt::error Core::Transaction(const rt::Context& given, const TXFunc& f) {
  const rt::Context ctx = InjectInternalCtxData(given);
  if (rt::Ptr<TX> open = TXFromCtx(ctx, db()->GetGroup())) return open->Transaction(ctx, f);
  auto [tx, err] = doBeginCtx(ctx);
  if (err) return err;
  // The transaction is stored in its own context, so statements that f runs with that context can
  // find it.
  tx = tx->Ctx(WithTX(tx->GetCtx(), tx));
  return detail::RunAndFinish(tx, 0, tx->GetCtx(), f);
}

}  // namespace ydb
