// The PostgreSQL driver of the database layer, registered as "pgsql": pools
// through the connection layer's "postgres" adapter, double-quoted names,
// "$n" placeholders, catalogue reads from pg_class and pg_attribute, and the
// new key of a plain insert read back through RETURNING.
//
//   pgsql::Init();  // once, at start-up
//   ydb::ConfigNode node{};
//   node.Link = "pgsql:yx:secret@tcp(127.0.0.1:5432)/shop";
//   ydb::AddConfigNode("default", node);
//   auto [db, err] = ydb::Instance();
//   auto [tables, terr] = db->Tables(ctx);     // the tables of "public"
//   auto [res, xerr] = db->Exec(ctx, "UPDATE t SET a=? WHERE id=?", {1, 2});  // sent as $1, $2
#pragma once

#include <cstdint>
#include <string>

#include "database/ydb/driver_conventions.h"
#include "database/ydb/insert_option.h"

namespace pgsql {

// The result of an insert that read its key back through RETURNING.
struct Result {
  std::int64_t affected = 0;      // rows the statement returned
  std::int64_t lastInsertId = 0;  // the key of the last returned row
  rt::error lastInsertIdError;    // set when the key is no integer column

  rt::Result<std::int64_t> RowsAffected() const { return {affected, nullptr}; }
  rt::Result<std::int64_t> LastInsertId() const { return {lastInsertId, lastInsertIdError}; }
  // As the connection layer's write result, the form the core hands out.
  ydb::SqlResult ToSqlResult() const;
};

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
  rt::Result<std::string> CheckLocalTypeForField(const rt::Context& ctx, std::string_view fieldType,
                                                 const rt::Any& fieldValue) override;
  rt::Result<rt::Any> ConvertValueForLocal(const rt::Context& ctx, std::string_view fieldType,
                                           const rt::Any& fieldValue) override;
  // Replace, save and insert-ignore are refused (code 59); a plain insert
  // carries the table's primary key to DoExec in the context.
  rt::Result<ydb::SqlResult> DoInsert(const rt::Context& ctx, const ydb::LinkPtr& link, std::string_view table,
                                      const rt::Slice<rt::AnyMap>& list, const ydb::DoInsertOption& option) override;
  rt::Result<ydb::SqlResult> DoExec(const rt::Context& ctx, const ydb::LinkPtr& link, std::string_view sql,
                                    const rt::AnyList& args = {}) override;

 private:
  // The namespace catalogue reads look in: the schema argument, else the
  // node's Namespace, else "public".
  std::string NamespaceOf(std::string_view schema);
};

// The key-value source Open gives the adapter: the node's native Link with
// its database name replaced by Name, or the source built from the fields
// with the pairs of Extra (a URL query text) after them in key order.
// Values that are not plain are quoted.
rt::Result<std::string> Source(const ydb::ConfigNode& node);

// Registers the driver under "pgsql"; calling it again changes nothing.
void Init();

// The context key of the primary key's TableField for the insert under way.
const rt::Any& CtxKeyPrimaryKey();

}  // namespace pgsql
