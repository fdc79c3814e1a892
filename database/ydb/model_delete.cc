// The model's deletes: a real DELETE, or under soft time an update of the
// deleted-time column.
#include <string>

#include "database/ydb/db.h"
#include "database/ydb/hook.h"
#include "database/ydb/model.h"
#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "internal/intlog/intlog.h"
#include "os/ytime/ytime.h"

namespace ydb {

rt::Result<SqlResult> Model::doDeleteWith(const rt::AnyList& where) {
  if (where.Empty()) return doDelete();
  return withWhere(where)->doDelete();
}

rt::Result<SqlResult> Model::doDelete() {
  const rt::Context ctx = GetCtx();
  // An empty name, from an unscoped model or a table without such a column, selects the real
  // DELETE below.
  const std::string fieldNameDelete = unscoped ? std::string() : getSoftFieldNameDeleted({}, tablesInit);
  conditionText cond = formatCondition(ctx, false, false);
  const std::string condition = cond.conditionWhere + cond.conditionExtra;
  // Tested on the finished text before a link is taken, so a delete without a condition of its own
  // returns CodeMissingParameter and sends nothing.
  if (!hasOwnCondition(condition)) {
    intlog::Printf(ctx, "sql condition string \"%s\" has no WHERE for DELETE operation, fieldNameDelete: %s", condition,
                   fieldNameDelete);
    return {{}, yerror::NewCode(ycode::CodeMissingParameter,
                                "there should be WHERE condition statement for DELETE operation")};
  }
  rt::Result<SqlResult> result;
  if (!fieldNameDelete.empty()) {
    HookUpdateInput in;
    in.link = getLink(true);
    in.handler = hookHandler.Update;
    in.Model = rt::Ptr<Model>(shared_from_this());
    in.Table = tables;
    in.Data = rt::Any(db->GetCore()->QuoteString(fieldNameDelete) + "=?");
    in.Condition = condition;
    // The time comes first because its placeholder is in the SET part, ahead of the condition:
    // deleting id 5 passes the current time, then 5.
    in.Args = rt::AnyList{rt::Any(ytime::Now())};
    in.Args.Append(cond.conditionArgs);
    result = in.Next(ctx);
  } else {
    HookDeleteInput in;
    in.link = getLink(true);
    in.handler = hookHandler.Delete;
    in.Model = rt::Ptr<Model>(shared_from_this());
    in.Table = tables;
    in.Condition = condition;
    in.Args = std::move(cond.conditionArgs);
    result = in.Next(ctx);
  }
  // A failed delete keeps the cached entry. After a successful one, the entry goes only if the
  // model's cache option has a name and a negative duration.
  if (!result.err) checkAndRemoveSelectCache(ctx);
  return result;
}

}  // namespace ydb
