// The Oracle driver of the database layer, registered as "oracle": pools
// through the connection layer's "oracle" adapter, ":vN" placeholders, the
// double quotes of plain names removed, the core's LIMIT written as a
// ROWNUM sub-select, catalogue reads from the user's own tables, multi-row
// inserts as INSERT ALL, and replace and save refused.
//
//   oracle::Init();  // once, at start-up
//   ydb::ConfigNode node{};
//   node.Type = "oracle";
//   node.User = "scott", node.Pass = "tiger", node.Host = "db", node.Port = "1521", node.Name = "orcl";
//   node.Extra = "PREFETCH_ROWS=100";  // replaces the default 25
//   ydb::AddConfigNode("default", node);
//   auto [db, err] = ydb::Instance();
//   auto [r, qerr] = db->GetAll(ctx, "SELECT * FROM t LIMIT 20,10");  // ... WHERE ROWNUM <= 30) WHERE ROWNUM_ > 20
#pragma once

#include <string>
#include <string_view>

#include "database/ydb/driver_conventions.h"

namespace oracle {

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
  // Replace and save are refused (code 59); any other insert sends one
  // "INSERT ALL ... SELECT * FROM DUAL" per batch of each column set.
  rt::Result<ydb::SqlResult> DoInsert(const rt::Context& ctx, const ydb::LinkPtr& link, std::string_view table,
                                      const rt::Slice<rt::AnyMap>& list, const ydb::DoInsertOption& option) override;
};

// The statement as it is sent: placeholders numbered ":v1", ":v2", ...,
// the quotes of plain names removed (literals untouched), then the paging
// rewritten.
std::string FilterSql(std::string_view sql);

// A select's "LIMIT count" or "LIMIT offset,count" as a ROWNUM sub-select;
// any other text comes back unchanged.
std::string RewritePaging(const std::string& sql);

// The source Open gives the adapter: the node's native Link with the
// service after its address replaced by Name, or the URL
// "oracle://user:pass@host:port/service?OPTIONS" of the node's fields with
// the client options ("CONNECTION TIMEOUT", "PREFETCH_ROWS", "TRACE FILE"
// with Debug, then Extra's) in key order.
rt::Result<std::string> Source(const ydb::ConfigNode& node);

// Registers the driver under "oracle"; calling it again changes nothing.
void Init();

}  // namespace oracle
