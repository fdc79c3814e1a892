// The SQLite dialect of the database layer, registered as "sqlite": a
// database file found through the search paths, with pragma options.
//
//   sqlite::Init();
//   ydb::ConfigNode node{};
//   node.Type = "sqlite";
//   node.Name = "data.db";               // found through the search paths
//   node.Extra = "busy_timeout=5000";    // runs pragma busy_timeout(5000) per connection
//   ydb::AddConfigNode("default", node);
//   auto [db, err] = ydb::Instance();
//   auto [tables, terr] = db->Tables(ctx);
//   ydb::DoInsertOption opt{};
//   opt.InsertOption = ydb::InsertOptionReplace;  // INSERT OR REPLACE
//   auto [res, ierr] = db->DoInsert(ctx, nullptr, "user", rows, opt);
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "database/ydb/driver_conventions.h"
#include "database/ydb/ydb.h"

namespace sqlite {

class Driver : public ydb::DriverBase<Driver> {
 public:
  using DriverBase::DriverBase;

  rt::Result<ydb::PoolPtr> Open(const ydb::ConfigNode& node) override;
  std::pair<std::string, std::string> GetChars() override { return {"`", "`"}; }
  rt::Result<rt::Strings> Tables(const rt::Context& ctx, std::string_view schema = {}) override;
  rt::Result<ydb::TableFieldMap> TableFields(const rt::Context& ctx, std::string_view table,
                                             std::string_view schema = {}) override;
  // Replace and insert-ignore as SQLite's own statements, rows grouped by
  // their column set; save is refused; every other form is the core's.
  rt::Result<ydb::SqlResult> DoInsert(const rt::Context& ctx, const ydb::LinkPtr& link, std::string_view table,
                                      const rt::Slice<rt::AnyMap>& list, const ydb::DoInsertOption& option) override;
};

// The connection source of a node, and the same source as an error shows
// it: the values of the key pragmas masked.
struct Source {
  std::string source;
  std::string shown;
  // The values of the key pragmas.
  rt::Strings secrets;

  // The text with every key value masked.
  std::string Masked(std::string text) const;
};
rt::Result<Source> SourceOf(const ydb::ConfigNode& node);

// Registers the driver as "sqlite"; later calls do nothing.
void Init();

}  // namespace sqlite
