/*
 * Connects the Oracle driver to the database layer: Init registers it once under "oracle", Open
 * turns a node into a pool, and DoFilter rewrites each statement before passing it to the core's
 * filter.
 */
#include <mutex>

#include "contrib/drivers/mssql/statement_text.h"
#include "contrib/drivers/oracle/oracle.h"

namespace oracle {

namespace {

constexpr const char* kWireName = "oracle";

}  // namespace

// Numbering and unquoting come first, so RewritePaging works on text already in that form.
std::string FilterSql(std::string_view sql) { return RewritePaging(mssql::NumberAndUnquote(sql, mssql::kOracleText)); }

rt::Result<ydb::PoolPtr> Driver::Open(const ydb::ConfigNode& node) {
  auto [source, err] = Source(node);
  if (err) return {nullptr, err};
  return ydb::OpenPool(kWireName, source, ydb::FilteredNodeLink(node));
}

rt::Result<std::pair<std::string, rt::AnyList>> Driver::DoFilter(const rt::Context& ctx, const ydb::LinkPtr& link,
                                                                 std::string sql, rt::AnyList args) {
  return Core::DoFilter(ctx, link, FilterSql(sql), std::move(args));
}

void Init() {
  static std::once_flag once;
  std::call_once(once, [] { ydb::RegisterDriver(rt::New<Driver>(), {"oracle"}); });
}

}  // namespace oracle
