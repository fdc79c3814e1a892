// The MySQL dialect of the database layer, registered under the database
// types "mysql", "mariadb" and "tidb" (one driver object, a wrapper per
// name). Pools open through the connection layer's "mysql" adapter.
//
//   mysql::Init();  // at start-up
//   ydb::SetConfig({{"default", {ydb::ConfigNode{.Link = "mysql:root:pw@tcp(127.0.0.1:3306)/test"}}}});
//   auto [db, err] = ydb::Instance();
//   auto [tables, terr] = db->Tables(ctx);  // "SHOW TABLES"
#pragma once

#include <string>
#include <string_view>

#include "database/ydb/driver_conventions.h"

namespace mysql {

class Driver : public ydb::DriverBase<Driver> {
 public:
  using DriverBase::DriverBase;

  rt::Result<ydb::PoolPtr> Open(const ydb::ConfigNode& node) override;
  std::pair<std::string, std::string> GetChars() override { return {"`", "`"}; }
  rt::Result<std::pair<std::string, rt::AnyList>> DoFilter(const rt::Context& ctx, const ydb::LinkPtr& link,
                                                           std::string sql, rt::AnyList args) override {
    return {{std::move(sql), std::move(args)}, nullptr};
  }
  rt::Result<rt::Strings> Tables(const rt::Context& ctx, std::string_view schema = {}) override;
  rt::Result<ydb::TableFieldMap> TableFields(const rt::Context& ctx, std::string_view table,
                                             std::string_view schema = {}) override;
};

// The adapter's source for a node: its native Link with the database part
// replaced by Name, or the source built from the fields. A Timezone with
// "/" is query-escaped and the escaped text written back into node.
std::string Source(ydb::ConfigNode& node);

// Registers the driver under "mysql", "mariadb" and "tidb".
void Init();

}  // namespace mysql
