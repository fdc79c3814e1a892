// The ClickHouse dialect of the database layer, registered as "clickhouse":
// pools through the connection layer's "clickhouse" adapter (HTTP, basic
// authentication, arguments written as literals on the client), names
// never quoted, "$n" placeholders, updates and deletes sent as ALTER TABLE
// mutations, inserts as one prepared statement per column set run row by
// row inside one client-side batch (one request per commit), and no
// transactions of the caller's own.
//
//   clickhouse::Init();  // once, at start-up
//   ydb::ConfigNode node{};
//   node.Link = "clickhouse:clickhouse://yx:yx_pass@127.0.0.1:8123/shop";  // the HTTP port
//   ydb::AddConfigNode("default", node);
//   auto [db, err] = ydb::Instance();
//   db->Model({"user"})->Data(...)->Where("id", 1)->Update();  // ALTER TABLE user UPDATE ... WHERE id=$2
//
// A mutation runs on the server after the statement returns: a reader sees
// it once system.mutations reports it done.
#pragma once

#include <string>
#include <string_view>

#include "database/ydb/driver_conventions.h"
#include "database/ydb/insert_option.h"

namespace clickhouse {

class Driver : public ydb::DriverBase<Driver> {
 public:
  using DriverBase::DriverBase;

  rt::Result<ydb::PoolPtr> Open(const ydb::ConfigNode& node) override;
  rt::Result<std::pair<std::string, rt::AnyList>> DoFilter(const rt::Context& ctx, const ydb::LinkPtr& link,
                                                           std::string sql, rt::AnyList args) override;
  // The core's, told not to ask for the rows affected.
  rt::Result<ydb::DoCommitOutput> DoCommit(const rt::Context& ctx, ydb::DoCommitInput in) override;
  // Rows grouped by column set, each group through one prepared statement
  // executed once per row, all in one batch; a failure rolls the batch back.
  // Replace, insert-ignore and save are refused.
  rt::Result<ydb::SqlResult> DoInsert(const rt::Context& ctx, const ydb::LinkPtr& link, std::string_view table,
                                      const rt::Slice<rt::AnyMap>& list, const ydb::DoInsertOption& option) override;
  rt::Result<ydb::SqlResult> DoUpdate(const rt::Context& ctx, const ydb::LinkPtr& link, std::string_view table,
                                      const rt::Any& data, std::string_view condition,
                                      const rt::AnyList& args = {}) override;
  rt::Result<ydb::SqlResult> DoDelete(const rt::Context& ctx, const ydb::LinkPtr& link, std::string_view table,
                                      std::string_view condition, const rt::AnyList& args = {}) override;
  // Decimals, UUIDs and lists as they are, zero times as null.
  rt::Result<rt::AnyMap> ConvertDataForRecord(const rt::Context& ctx, const rt::Any& value) override;
  rt::Result<rt::Ptr<ydb::TX>> Begin(const rt::Context& ctx) override;
  // Refused; f is never called.
  rt::error Transaction(const rt::Context& ctx, const ydb::TXFunc& f) override;
  // Refused by table name as well, before any statement.
  rt::Result<ydb::SqlResult> InsertIgnore(const rt::Context& ctx, std::string_view table, const rt::Any& data,
                                          rt::Int batch = 0) override;
  rt::Result<std::int64_t> InsertAndGetId(const rt::Context& ctx, std::string_view table, const rt::Any& data,
                                          rt::Int batch = 0) override;
  rt::Result<ydb::SqlResult> Replace(const rt::Context& ctx, std::string_view table, const rt::Any& data,
                                     rt::Int batch = 0) override;
  rt::Result<ydb::SqlResult> Save(const rt::Context& ctx, std::string_view table, const rt::Any& data,
                                  rt::Int batch = 0) override;
  // A server exception as "[code]message".
  rt::error PingMaster() override;
  rt::error PingSlave() override;
  rt::Result<rt::Strings> Tables(const rt::Context& ctx, std::string_view schema = {}) override;
  // The columns of the table in the schema (the object's, else the node's
  // database); Index counts from 0 in the table's order.
  rt::Result<ydb::TableFieldMap> TableFields(const rt::Context& ctx, std::string_view table,
                                             std::string_view schema = {}) override;

 private:
  // The node's Name, else the database of its Link.
  std::string NodeDatabase();
};

// The adapter's source for a node: its native Link with the database
// replaced by Name, or the URL built from the fields (user, password and
// name path-escaped) with Extra after "&".
std::string Source(const ydb::ConfigNode& node);

// sql as it is sent: with arguments each "?" outside quotes numbered "$1",
// "$2", ...; with needParsedSql an UPDATE or DELETE rewritten to an
// ALTER TABLE mutation, with or without arguments.
rt::Result<std::string> FilterSql(std::string_view sql, bool hasArgs, bool needParsedSql);

// The context key "NeedParsedSql" that DoUpdate and DoDelete set.
const rt::Any& CtxKeyNeedParsedSql();

// The fixed refusals, plain errors without a code.
const rt::error& ErrUnsupportedInsertIgnore();  // "unsupported method:InsertIgnore"
const rt::error& ErrUnsupportedInsertGetId();   // "unsupported method:InsertGetId"
const rt::error& ErrUnsupportedReplace();       // "unsupported method:Replace"
const rt::error& ErrUnsupportedBegin();         // "unsupported method:Begin"
const rt::error& ErrUnsupportedTransaction();   // "unsupported method:Transaction"
const rt::error& ErrUnsupportedSave();          // "unsupported method:Save"

// Registers the driver under "clickhouse"; calling it again changes nothing.
void Init();

}  // namespace clickhouse
