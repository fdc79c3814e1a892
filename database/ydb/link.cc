#include "database/ydb/link.h"

#include "database/ysql/pool.h"
#include "database/ysql/tx.h"

namespace ydb {

rt::Result<ysql::Result> dbLink::ExecContext(const rt::Context& ctx, const std::string& sql,
                                             const rt::AnyList& args) {
  return pool_->ExecContext(ctx, sql, args);
}
rt::Result<rt::Ptr<ysql::Stmt>> dbLink::PrepareContext(const rt::Context& ctx, const std::string& sql) {
  return pool_->PrepareContext(ctx, sql);
}
rt::Result<rt::Ptr<ysql::Rows>> dbLink::QueryContext(const rt::Context& ctx, const std::string& sql,
                                                     const rt::AnyList& args) {
  return pool_->QueryContext(ctx, sql, args);
}

rt::Result<ysql::Result> txLink::ExecContext(const rt::Context& ctx, const std::string& sql,
                                             const rt::AnyList& args) {
  return tx_->ExecContext(ctx, sql, args);
}
rt::Result<rt::Ptr<ysql::Stmt>> txLink::PrepareContext(const rt::Context& ctx, const std::string& sql) {
  return tx_->PrepareContext(ctx, sql);
}
rt::Result<rt::Ptr<ysql::Rows>> txLink::QueryContext(const rt::Context& ctx, const std::string& sql,
                                                     const rt::AnyList& args) {
  return tx_->QueryContext(ctx, sql, args);
}

}  // namespace ydb
