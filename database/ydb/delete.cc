// DELETE statements of the core, and the link a write falls back to.
#include <string>

#include "database/ydb/db.h"

namespace ydb {

rt::Result<LinkPtr> Core::LinkOrMaster(const LinkPtr& link) {
  if (link) return {link, nullptr};
  return MasterLink();
}

rt::Result<SqlResult> Core::DoDelete(const rt::Context& ctx, const LinkPtr& link_arg, std::string_view table,
                                     std::string_view condition, const rt::AnyList& args) {
  auto [link, err] = LinkOrMaster(link_arg);
  if (err) return {SqlResult{}, err};
  return db_->DoExec(ctx, link, "DELETE FROM " + QuotePrefixTableName(table) + std::string(condition), args);
}

}  // namespace ydb
