// Unions of the statements of several models.
#include <string>

#include "database/ydb/db.h"
#include "database/ydb/model.h"

namespace ydb {

rt::Ptr<Model> Core::Union(const std::vector<rt::Ptr<ydb::Model>>& unions) {
  return doUnion(GetDB()->GetCtx(), unionTypeNormal, unions);
}

rt::Ptr<Model> Core::UnionAll(const std::vector<rt::Ptr<ydb::Model>>& unions) {
  return doUnion(GetDB()->GetCtx(), unionTypeAll, unions);
}

rt::Ptr<Model> Core::doUnion(const rt::Context& ctx, rt::Int unionType,
                             const std::vector<rt::Ptr<ydb::Model>>& unions) {
  const char* word = unionType == unionTypeAll ? " UNION ALL (" : " UNION (";
  std::string sql;
  rt::AnyList args;
  for (const rt::Ptr<ydb::Model>& m : unions) {
    WhereText s = m->getFormattedSqlAndArgs(ctx, ydb::Model::queryTypeNormal, false);
    sql += sql.empty() ? "(" + s.sql + ")" : word + s.sql + ")";
    // A model over a statement with "?" keeps its own arguments first.
    args.Append(m->extraArgs);
    args.Append(s.args);
  }
  return RawModel(sql, args);
}

}  // namespace ydb
