// The SQL Server driver of the database layer, registered as "mssql": pools
// through the connection layer's "sqlserver" adapter, "@pN" placeholders,
// the double quotes of plain names removed, the core's LIMIT written as TOP
// or a ROW_NUMBER window, catalogue reads from the system tables, and
// replace and save refused.
//
//   mssql::Init();  // once, at start-up
//   ydb::ConfigNode node{};
//   node.Type = "mssql";
//   node.User = "sa", node.Pass = "secret", node.Host = "db", node.Port = "1433", node.Name = "shop";
//   node.Extra = "encrypt=true";  // the password crosses the network in the clear without it
//   ydb::AddConfigNode("default", node);
//   auto [db, err] = ydb::Instance();
//   // sent as "SELECT TOP 1  * FROM t WHERE id=@p1 "
//   auto [r, qerr] = db->GetAll(ctx, "SELECT * FROM t WHERE id=? LIMIT 1", {7});
#pragma once

#include <string>
#include <string_view>

#include "database/ydb/driver_conventions.h"

namespace mssql {

class Driver : public ydb::DriverBase<Driver> {
 public:
  using DriverBase::DriverBase;

  rt::Result<ydb::PoolPtr> Open(const ydb::ConfigNode& node) override;
  std::pair<std::string, std::string> GetChars() override { return {"\"", "\""}; }
  rt::Result<std::pair<std::string, rt::AnyList>> DoFilter(const rt::Context& ctx, const ydb::LinkPtr& link,
                                                           std::string sql, rt::AnyList args) override;
  rt::Result<rt::Strings> Tables(const rt::Context& ctx, std::string_view schema = {}) override;
  rt::Result<ydb::TableFieldMap> TableFields(const rt::Context& ctx, std::string_view table,
                                             std::string_view schema = {}) override;
  // Replace and save are refused (code 59); every other insert is the core's.
  rt::Result<ydb::SqlResult> DoInsert(const rt::Context& ctx, const ydb::LinkPtr& link, std::string_view table,
                                      const rt::Slice<rt::AnyMap>& list, const ydb::DoInsertOption& option) override;
};

// The statement as it is sent: placeholders numbered "@p1", "@p2", ...,
// the quotes of plain names removed (literals untouched), then the paging
// rewritten.
std::string FilterSql(std::string_view sql);

// The core's LIMIT clause of a select as SQL Server pages: "LIMIT n" at the
// end as TOP n, "LIMIT offset,count" as a ROW_NUMBER window (ordered by
// the select's ORDER BY, else by "(SELECT NULL)") or, from offset 0
// without an order, as nested TOP. Any other text comes back unchanged.
std::string RewritePaging(const std::string& sql);

// The source Open gives the adapter: the node's native Link with its
// "database=" part naming Name, or the source built from the fields with
// the pairs of Extra after them in key order (a later key wins, so
// "encrypt" can be turned on). Values that are not plain are quoted.
rt::Result<std::string> Source(const ydb::ConfigNode& node);

// The refusal (code 59) of replace and save by the driver of that name, as
// the SQL Server and Oracle drivers give it; nil for every other option.
rt::error RefusedInsert(const ydb::DoInsertOption& option, std::string_view driver);

// Registers the driver under "mssql"; calling it again changes nothing.
void Init();

}  // namespace mssql
