// What every driver package shares: one driver object registered under
// each of its names, the driver record on the core, the open-failure
// error, and the catalogue statements run through the outer object.
//
//   class Driver : public ydb::DriverBase<Driver> {
//    public:
//     using DriverBase::DriverBase;
//     rt::Result<ydb::PoolPtr> Open(const ydb::ConfigNode& node) override {
//       return ydb::OpenPool("mysql", SourceOf(node), ydb::FilteredNodeLink(node));
//     }
//   };
//   void Init() {
//     static std::once_flag once;
//     std::call_once(once, [] { ydb::RegisterDriver(rt::New<Driver>(), {"mysql", "mariadb"}); });
//   }
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "database/ydb/db.h"
#include "database/ydb/result.h"

namespace ydb {

// A driver's record: the driver and its database object in one, on a copy
// of the core it is made with. New never fails and ignores the node.
template <class Self>
class DriverBase : public Driver, public Core {
 public:
  DriverBase() = default;
  explicit DriverBase(const Core& core) : Core(core) {}
  rt::Result<rt::Ptr<DB>> New(const Core& core, const ConfigNode&) override {
    return {rt::Ptr<DB>(std::make_shared<Self>(core)), nullptr};
  }
};

// Files the one driver object under every name, each name with a wrapper
// of its own.
void RegisterDriver(const rt::Ptr<Driver>& driver, std::initializer_list<std::string_view> names);
template <class D>
void RegisterDriver(const rt::Ptr<D>& driver, std::initializer_list<std::string_view> names) {
  RegisterDriver(rt::Ptr<Driver>(driver.shared()), names);
}

// "user@protocol(host:port)/name" of the node: its description without
// the password.
std::string FilteredNodeLink(const ConfigNode& node);

// The error of a pool the connection layer refused to open (code 52),
// wrapping the layer's error. shownSource is what the message shows of
// the source, never a password.
rt::error OpenFailedError(std::string_view wireName, std::string_view shownSource, const rt::error& err);

// Opens a pool under the wire name; a refusal gives OpenFailedError.
rt::Result<PoolPtr> OpenPool(std::string_view wireName, const std::string& source, std::string_view shownSource);

// Runs one catalogue statement on a slave link for the schema (the
// object's current schema, else the node's name, when empty) through the
// outer object's DoQuery.
rt::Result<Result> CatalogueQuery(Core& core, const rt::Context& ctx, std::string_view schema, std::string_view sql);

// The text of every value of every row, rows in order.
rt::Strings ValueTexts(const Result& result);

// The text of a row's column; empty when the row lacks it.
std::string ColumnText(const Record& row, std::string_view column);

// The columns of a MySQL-style column listing (columns "Field", "Type",
// "Null", "Key", "Default", "Extra", "Comment"), positions counted from 0
// in row order.
TableFieldMap ColumnListFields(const Result& rows);

}  // namespace ydb
