// The database object interface, the core every driver embeds, drivers
// and their registry.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "container/ymap/ymap.h"
#include "container/ytype/ytype.h"
#include "database/ydb/commit.h"
#include "database/ydb/config.h"
#include "database/ydb/insert_option.h"
#include "internal/rt/context.h"
#include "internal/rt/error.h"
#include "internal/rt/map.h"
#include "internal/rt/ptr.h"
#include "os/ytime/std_time.h"

namespace ycache {
class Cache;
}
namespace ylog {
class ILogger;
}
namespace ysql {
class Pool;
}

namespace ydb {

class Core;
class Model;
class Schema;

// One column of a table as the catalogue gives it.
struct TableField {
  YX_RECORD(TableField, kPkgPath);
  YX_FIELD(Index, "", rt::Int);
  YX_FIELD(Name, "", std::string);
  YX_FIELD(Type, "", std::string);
  YX_FIELD(Null, "", bool);
  YX_FIELD(Key, "", std::string);
  YX_FIELD(Default, "", rt::Any);
  YX_FIELD(Extra, "", std::string);
  YX_FIELD(Comment, "", std::string);
};
using TableFieldMap = rt::Map<std::string, TableField>;
using PoolPtr = std::shared_ptr<ysql::Pool>;
// The function a transaction runs: the context that carries the
// transaction, and the transaction.
using TXFunc = std::function<rt::error(const rt::Context& ctx, rt::Ptr<TX> tx)>;

// Every database object. Core supplies every operation except Open.
class DB : public std::enable_shared_from_this<DB> {
 public:
  virtual ~DB() = default;
  virtual rt::Ptr<ycache::Cache> GetCache() = 0;
  // The dialect's identifier quotes, left and right.
  virtual std::pair<std::string, std::string> GetChars() = 0;
  virtual ConfigNode GetConfig() = 0;
  virtual Core* GetCore() = 0;
  virtual rt::Context GetCtx() = 0;
  virtual bool GetDebug() = 0;
  virtual bool GetDryRun() = 0;
  virtual std::string GetGroup() = 0;
  virtual rt::Ptr<ylog::ILogger> GetLogger() = 0;
  virtual std::string GetPrefix() = 0;
  virtual std::string GetSchema() = 0;
  virtual rt::Result<PoolPtr> Master(std::string_view schema = {}) = 0;
  virtual rt::Result<PoolPtr> Open(const ConfigNode& node) = 0;
  virtual rt::error PingMaster() = 0;
  virtual rt::error PingSlave() = 0;
  virtual void SetDebug(bool debug) = 0;
  virtual void SetDryRun(bool enabled) = 0;
  virtual void SetLogger(rt::Ptr<ylog::ILogger> logger) = 0;
  virtual void SetMaxConnLifeTime(ytime::Duration d) = 0;
  virtual void SetMaxIdleConnCount(rt::Int n) = 0;
  virtual void SetMaxOpenConnCount(rt::Int n) = 0;
  virtual rt::Result<PoolPtr> Slave(std::string_view schema = {}) = 0;
  virtual rt::Result<TableFieldMap> TableFields(const rt::Context& ctx, std::string_view table,
                                                std::string_view schema = {}) = 0;
  virtual rt::Result<rt::Strings> Tables(const rt::Context& ctx, std::string_view schema = {}) = 0;

  // The commit step and the statements that run through it.
  // A read value made the program's, by the column's database type.
  virtual rt::Result<rt::Any> ConvertValueForLocal(const rt::Context& ctx, std::string_view fieldType,
                                                   const rt::Any& fieldValue) = 0;
  // The local kind of a column's database type (convert.cc).
  virtual rt::Result<std::string> CheckLocalTypeForField(const rt::Context& ctx, std::string_view fieldType,
                                                         const rt::Any& fieldValue) = 0;
  // Data to be written as a map of column to the value the connection layer takes.
  virtual rt::Result<rt::AnyMap> ConvertDataForRecord(const rt::Context& ctx, const rt::Any& value) = 0;
  virtual rt::Result<DoCommitOutput> DoCommit(const rt::Context& ctx, DoCommitInput in) = 0;
  virtual rt::Result<SqlResult> DoExec(const rt::Context& ctx, const LinkPtr& link, std::string_view sql,
                                       const rt::AnyList& args = {}) = 0;
  // The dialect's rewrite of a statement before it runs.
  virtual rt::Result<std::pair<std::string, rt::AnyList>> DoFilter(const rt::Context& ctx, const LinkPtr& link,
                                                                   std::string sql, rt::AnyList args) = 0;
  virtual rt::Result<rt::Ptr<Stmt>> DoPrepare(const rt::Context& ctx, const LinkPtr& link, std::string_view sql) = 0;
  virtual rt::Result<Result> DoQuery(const rt::Context& ctx, const LinkPtr& link, std::string_view sql,
                                     const rt::AnyList& args = {}) = 0;
  virtual rt::Result<SqlResult> Exec(const rt::Context& ctx, std::string_view sql, const rt::AnyList& args = {}) = 0;
  virtual rt::Result<rt::Ptr<Stmt>> Prepare(const rt::Context& ctx, std::string_view sql, bool execOnMaster = false) = 0;
  virtual rt::Result<Result> Query(const rt::Context& ctx, std::string_view sql, const rt::AnyList& args = {}) = 0;
  // An object of the same group bound to another schema; raises when the
  // group cannot be built.
  virtual rt::Ptr<ydb::Schema> Schema(std::string_view schema) = 0;

  // The core operations.
  // An object bound to ctx: a new core and a new driver object; raises the
  // driver's failure.
  virtual rt::Ptr<DB> Ctx(const rt::Context& ctx) = 0;
  // ctx (the object's own when nil) with the node's deadline of the kind:
  // ctxTimeoutTypeExec, ctxTimeoutTypeQuery or ctxTimeoutTypePrepare;
  // raises on any other kind.
  virtual std::pair<rt::Context, rt::CancelFunc> GetCtxTimeout(const rt::Context& ctx, rt::Int timeoutType) = 0;
  // Closes the cache, then every open pool.
  virtual rt::error Close(const rt::Context& ctx) = 0;
  virtual rt::Result<Result> GetAll(const rt::Context& ctx, std::string_view sql, const rt::AnyList& args = {}) = 0;
  // A read on the link (chosen by the commit step when nil).
  virtual rt::Result<Result> DoSelect(const rt::Context& ctx, const LinkPtr& link, std::string_view sql,
                                      const rt::AnyList& args = {}) = 0;
  // The first row; an empty record when there is none.
  virtual rt::Result<Record> GetOne(const rt::Context& ctx, std::string_view sql, const rt::AnyList& args = {}) = 0;
  // Every row's value of the first column.
  virtual rt::Result<yvar::Vars> GetArray(const rt::Context& ctx, std::string_view sql,
                                          const rt::AnyList& args = {}) = 0;
  // The first row's first value; an empty Var when there is no row.
  virtual rt::Result<yvar::Var> GetValue(const rt::Context& ctx, std::string_view sql,
                                         const rt::AnyList& args = {}) = 0;
  // The rows the statement reads, counted by the database.
  virtual rt::Result<rt::Int> GetCount(const rt::Context& ctx, std::string_view sql, const rt::AnyList& args = {}) = 0;
  // Fills a record from the first row or a list from all rows.
  virtual rt::error GetScan(const rt::Context& ctx, const yconv::Pointer& pointer, std::string_view sql,
                            const rt::AnyList& args = {}) = 0;
  // The rows grouped by column set, each group in statements of at most
  // BatchCount rows.
  virtual rt::Result<SqlResult> DoInsert(const rt::Context& ctx, const LinkPtr& link, std::string_view table,
                                         const rt::Slice<rt::AnyMap>& list, const DoInsertOption& option) = 0;
  // UPDATE table SET <data> <condition>: a map or record gives the
  // assignments, any other data is the assignments' text.
  virtual rt::Result<SqlResult> DoUpdate(const rt::Context& ctx, const LinkPtr& link, std::string_view table,
                                         const rt::Any& data, std::string_view condition,
                                         const rt::AnyList& args = {}) = 0;
  virtual rt::Result<SqlResult> DoDelete(const rt::Context& ctx, const LinkPtr& link, std::string_view table,
                                         std::string_view condition, const rt::AnyList& args = {}) = 0;
  // Whether the default schema has the table; each answer is kept in the
  // object's cache until it is cleared.
  virtual rt::Result<bool> HasTable(std::string_view name) = 0;

  // Transactions.
  // Opens a new transaction on a master pool.
  virtual rt::Result<rt::Ptr<TX>> Begin(const rt::Context& ctx) = 0;
  // Runs f in a transaction, or in a nested level of the one ctx carries;
  // commits when f returns no error, rolls back otherwise (a throw of f
  // counts as its error).
  virtual rt::error Transaction(const rt::Context& ctx, const TXFunc& f) = 0;

  // Writes by table name through a model of the table bound to ctx, with
  // the data and the rows per statement (0: all in one); the condition and
  // its arguments as the model's Where takes them.
  virtual rt::Result<SqlResult> Insert(const rt::Context& ctx, std::string_view table, const rt::Any& data,
                                       rt::Int batch = 0) = 0;
  virtual rt::Result<SqlResult> InsertIgnore(const rt::Context& ctx, std::string_view table, const rt::Any& data,
                                             rt::Int batch = 0) = 0;
  virtual rt::Result<std::int64_t> InsertAndGetId(const rt::Context& ctx, std::string_view table,
                                                  const rt::Any& data, rt::Int batch = 0) = 0;
  virtual rt::Result<SqlResult> Replace(const rt::Context& ctx, std::string_view table, const rt::Any& data,
                                        rt::Int batch = 0) = 0;
  virtual rt::Result<SqlResult> Save(const rt::Context& ctx, std::string_view table, const rt::Any& data,
                                     rt::Int batch = 0) = 0;
  virtual rt::Result<SqlResult> Update(const rt::Context& ctx, std::string_view table, const rt::Any& data,
                                       const rt::Any& condition, const rt::AnyList& args = {}) = 0;
  virtual rt::Result<SqlResult> Delete(const rt::Context& ctx, std::string_view table, const rt::Any& condition,
                                       const rt::AnyList& args = {}) = 0;
};

// Kept in a context under "InternalCtxData" and shared through it by
// pointer; two tasks may share it, so its node and column are read and
// written under a lock.
class internalCtxData {
 public:
  YX_RECORD(internalCtxData, kPkgPath);
  internalCtxData() = default;
  internalCtxData(rt::Ptr<ydb::DB> db, ConfigNode node) : db_(std::move(db)), node_(std::move(node)) {}
  internalCtxData(const internalCtxData& other);
  internalCtxData& operator=(const internalCtxData& other);

  // The database object that made it.
  const rt::Ptr<ydb::DB>& GetDB() const { return db_; }
  // The node whose pool was last taken in the context.
  ConfigNode GetConfigNode() const;
  void SetConfigNode(ConfigNode node);
  // The name of the first column of the last result read in the context.
  std::string GetFirstResultColumn() const;
  void SetFirstResultColumn(std::string column);

 private:
  mutable std::mutex mu_;
  rt::Ptr<ydb::DB> db_;
  ConfigNode node_{};
  std::string first_result_column_;
};

// Context keys of the layer.
const rt::Any& CtxKeyInternalCtxData();
const rt::Any& CtxKeyIgnoreResult();
const rt::Any& CtxKeyForDB();
// A plain text key.
inline constexpr std::string_view TransactionIdKey = "TransactionId";

// The pool limits an object applies to the pools it opens.
struct DynamicConfig {
  rt::Int MaxIdleConnCount = 0;
  rt::Int MaxOpenConnCount = 0;
  ytime::Duration MaxConnLifeTime{};
};

// The deadline kinds of GetCtxTimeout.
inline constexpr std::int64_t ctxTimeoutTypeExec = 0;
inline constexpr std::int64_t ctxTimeoutTypeQuery = 1;
inline constexpr std::int64_t ctxTimeoutTypePrepare = 2;

inline constexpr rt::Int defaultMaxIdleConnCount = 10;
inline constexpr rt::Int defaultMaxOpenConnCount = 0;
inline const ytime::Duration defaultMaxConnLifeTime{30'000'000'000};

// What every driver's object derives from. Operations that need another
// operation call it through db, the outermost object, so that overrides
// apply inside the core too.
class Core : public DB {
 public:
  Core() = default;
  Core(const Core&) = default;

  rt::Ptr<ycache::Cache> GetCache() override { return cache_; }
  std::pair<std::string, std::string> GetChars() override { return {}; }
  // Quoting with the quote characters of db (quote.cc).
  std::string QuoteWord(std::string_view s);
  std::string QuoteString(std::string_view s);
  std::string QuotePrefixTableName(std::string_view table);
  // The plain name of the first table of a table text; empty for an
  // expression or a sub-query.
  std::string guessPrimaryTableName(std::string_view table);
  ConfigNode GetConfig() override;
  Core* GetCore() override { return this; }
  // The bound context, or a to-do one, carrying internal data.
  rt::Context GetCtx() override;
  bool GetDebug() override { return debug_.Val(); }
  bool GetDryRun() override;
  std::string GetGroup() override { return group_; }
  rt::Ptr<ylog::ILogger> GetLogger() override { return logger_; }
  std::string GetPrefix() override { return config_.Prefix; }
  std::string GetSchema() override;
  rt::Result<PoolPtr> Master(std::string_view schema = {}) override;
  // Drivers supply Open; the core's fails.
  rt::Result<PoolPtr> Open(const ConfigNode& node) override;
  rt::error PingMaster() override;
  rt::error PingSlave() override;
  void SetDebug(bool debug) override { debug_.Set(debug); }
  void SetDryRun(bool enabled) override { config_.DryRun = enabled; }
  void SetLogger(rt::Ptr<ylog::ILogger> logger) override { logger_ = std::move(logger); }
  void SetMaxConnLifeTime(ytime::Duration d) override { dynamic_config_.MaxConnLifeTime = d; }
  void SetMaxIdleConnCount(rt::Int n) override { dynamic_config_.MaxIdleConnCount = n; }
  void SetMaxOpenConnCount(rt::Int n) override { dynamic_config_.MaxOpenConnCount = n; }
  rt::Result<PoolPtr> Slave(std::string_view schema = {}) override;
  rt::Result<TableFieldMap> TableFields(const rt::Context& ctx, std::string_view table,
                                        std::string_view schema = {}) override;
  rt::Result<rt::Strings> Tables(const rt::Context& ctx, std::string_view schema = {}) override;

  // Value conversion by column type and of data to be written (convert.cc).
  rt::Result<rt::Any> ConvertValueForLocal(const rt::Context& ctx, std::string_view fieldType,
                                           const rt::Any& fieldValue) override;
  rt::Result<std::string> CheckLocalTypeForField(const rt::Context& ctx, std::string_view fieldType,
                                                 const rt::Any& fieldValue) override;
  rt::Result<rt::AnyMap> ConvertDataForRecord(const rt::Context& ctx, const rt::Any& value) override;
  rt::Result<rt::Any> ConvertDataForRecordValue(const rt::Context& ctx, const rt::Any& value);
  // Renames the keys of data to the table's columns by loose match and,
  // with filter, drops every key that is no column (mapping.cc).
  rt::Result<rt::AnyMap> mappingAndFilterData(const rt::Context& ctx, std::string_view schema, std::string_view table,
                                              rt::AnyMap data, bool filter);
  rt::Result<DoCommitOutput> DoCommit(const rt::Context& ctx, DoCommitInput in) override;
  rt::Result<SqlResult> DoExec(const rt::Context& ctx, const LinkPtr& link, std::string_view sql,
                               const rt::AnyList& args = {}) override;
  // Gives its input.
  rt::Result<std::pair<std::string, rt::AnyList>> DoFilter(const rt::Context& ctx, const LinkPtr& link,
                                                           std::string sql, rt::AnyList args) override;
  rt::Result<rt::Ptr<Stmt>> DoPrepare(const rt::Context& ctx, const LinkPtr& link, std::string_view sql) override;
  rt::Result<Result> DoQuery(const rt::Context& ctx, const LinkPtr& link, std::string_view sql,
                             const rt::AnyList& args = {}) override;
  rt::Result<SqlResult> Exec(const rt::Context& ctx, std::string_view sql, const rt::AnyList& args = {}) override;
  // On a master link when execOnMaster, else on a slave link.
  rt::Result<rt::Ptr<Stmt>> Prepare(const rt::Context& ctx, std::string_view sql, bool execOnMaster = false) override;
  rt::Result<Result> Query(const rt::Context& ctx, std::string_view sql, const rt::AnyList& args = {}) override;
  rt::Ptr<ydb::Schema> Schema(std::string_view schema) override;

  // Query builders over the outer object (model.cc).
  rt::Ptr<ydb::Model> Model(const rt::AnyList& tableNameQueryOrStruct = {});
  // A raw statement's model; not named Raw, which would hide the Raw text
  // type inside every member of the core.
  rt::Ptr<ydb::Model> RawModel(std::string_view rawSql, const rt::AnyList& args = {});
  rt::Ptr<ydb::Model> With(const rt::AnyList& objects);
  // Unions of models.
  static constexpr rt::Int unionTypeNormal = 0;
  static constexpr rt::Int unionTypeAll = 1;
  // "(s1) UNION (s2) ...": a raw model over the models' statements, their
  // arguments in model order.
  rt::Ptr<ydb::Model> Union(const std::vector<rt::Ptr<ydb::Model>>& unions);
  rt::Ptr<ydb::Model> UnionAll(const std::vector<rt::Ptr<ydb::Model>>& unions);
  rt::Ptr<ydb::Model> doUnion(const rt::Context& ctx, rt::Int unionType,
                              const std::vector<rt::Ptr<ydb::Model>>& unions);

  // Writes by table name (core_table_writes.cc): a model of the table runs
  // the model's operation of the same name.
  rt::Result<SqlResult> Insert(const rt::Context& ctx, std::string_view table, const rt::Any& data,
                               rt::Int batch = 0) override;
  rt::Result<SqlResult> InsertIgnore(const rt::Context& ctx, std::string_view table, const rt::Any& data,
                                     rt::Int batch = 0) override;
  rt::Result<std::int64_t> InsertAndGetId(const rt::Context& ctx, std::string_view table, const rt::Any& data,
                                          rt::Int batch = 0) override;
  rt::Result<SqlResult> Replace(const rt::Context& ctx, std::string_view table, const rt::Any& data,
                                rt::Int batch = 0) override;
  rt::Result<SqlResult> Save(const rt::Context& ctx, std::string_view table, const rt::Any& data,
                             rt::Int batch = 0) override;
  rt::Result<SqlResult> Update(const rt::Context& ctx, std::string_view table, const rt::Any& data,
                               const rt::Any& condition, const rt::AnyList& args = {}) override;
  rt::Result<SqlResult> Delete(const rt::Context& ctx, std::string_view table, const rt::Any& condition,
                               const rt::AnyList& args = {}) override;

  // The core operations.
  rt::Ptr<DB> Ctx(const rt::Context& ctx) override;
  std::pair<rt::Context, rt::CancelFunc> GetCtxTimeout(const rt::Context& ctx, rt::Int timeoutType) override;
  rt::error Close(const rt::Context& ctx) override;
  rt::Result<Result> GetAll(const rt::Context& ctx, std::string_view sql, const rt::AnyList& args = {}) override;
  rt::Result<Result> DoSelect(const rt::Context& ctx, const LinkPtr& link, std::string_view sql,
                              const rt::AnyList& args = {}) override;
  rt::Result<Record> GetOne(const rt::Context& ctx, std::string_view sql, const rt::AnyList& args = {}) override;
  rt::Result<yvar::Vars> GetArray(const rt::Context& ctx, std::string_view sql, const rt::AnyList& args = {}) override;
  rt::Result<yvar::Var> GetValue(const rt::Context& ctx, std::string_view sql, const rt::AnyList& args = {}) override;
  rt::Result<rt::Int> GetCount(const rt::Context& ctx, std::string_view sql, const rt::AnyList& args = {}) override;
  rt::error GetScan(const rt::Context& ctx, const yconv::Pointer& pointer, std::string_view sql,
                    const rt::AnyList& args = {}) override;
  rt::Result<SqlResult> DoInsert(const rt::Context& ctx, const LinkPtr& link, std::string_view table,
                                 const rt::Slice<rt::AnyMap>& list, const DoInsertOption& option) override;
  rt::Result<SqlResult> DoUpdate(const rt::Context& ctx, const LinkPtr& link, std::string_view table,
                                 const rt::Any& data, std::string_view condition,
                                 const rt::AnyList& args = {}) override;
  rt::Result<SqlResult> DoDelete(const rt::Context& ctx, const LinkPtr& link, std::string_view table,
                                 std::string_view condition, const rt::AnyList& args = {}) override;
  rt::Result<bool> HasTable(std::string_view name) override;
  // The names that are columns of the table, in the table's column order.
  rt::Result<rt::Strings> fieldsToSequence(const rt::Context& ctx, std::string_view table, const rt::Strings& fields);
  // "ON DUPLICATE KEY UPDATE ..." for the columns of an insert.
  std::string formatOnDuplicate(const rt::Strings& columns, const DoInsertOption& option);
  // Whether the column holds the soft created time.
  bool isSoftCreatedFieldName(std::string_view fieldName);

  // Transactions (tx_begin.cc).
  rt::Result<rt::Ptr<TX>> Begin(const rt::Context& ctx) override;
  rt::Result<rt::Ptr<TX>> doBeginCtx(const rt::Context& ctx);
  rt::error Transaction(const rt::Context& ctx, const TXFunc& f) override;

  // The outer object as a handle.
  rt::Ptr<DB> GetDB() const;
  rt::Result<LinkPtr> MasterLink(std::string_view schema = {});
  rt::Result<LinkPtr> SlaveLink(std::string_view schema = {});
  // The link itself, or a master link when there is none.
  rt::Result<LinkPtr> LinkOrMaster(const LinkPtr& link);
  // The open transaction of the group that ctx carries, else a master or
  // slave link.
  rt::Result<LinkPtr> GetLink(const rt::Context& ctx, bool master, std::string_view schema = {});
  // Reads and closes rows; a close error goes to the internal log only.
  rt::Result<Result> RowsToResult(const rt::Context& ctx, const rt::Ptr<ysql::Rows>& rows);
  // "user@protocol(host:port)/name" of the object's own node, without the password.
  std::string FilteredLink() const;
  // Whether the table (its primary name) has the column, compared exactly.
  rt::Result<bool> HasField(const rt::Context& ctx, std::string_view table, std::string_view field,
                            std::string_view schema = {});
  std::string makeSelectCacheKey(std::string_view name, std::string_view schema, std::string_view table,
                                 std::string_view sql, const rt::AnyList& args);
  // Both empty the object's whole select cache.
  rt::error ClearCache(const rt::Context& ctx, std::string_view table);
  rt::error ClearCacheAll(const rt::Context& ctx);
  // The core's fields by name; objects it refers to only as references.
  rt::Result<rt::Bytes> MarshalJSON() const;

  // Removes the cached columns of one table, or of every table of the group.
  rt::error ClearTableFields(const rt::Context& ctx, std::string_view table, std::string_view schema = {});
  rt::error ClearTableFieldsAll(const rt::Context& ctx);

  // ctx itself when it holds an internalCtxData; else a context holding a
  // new one for db and the node.
  rt::Context InjectInternalCtxData(const rt::Context& ctx);
  rt::Ptr<internalCtxData> GetInternalCtxDataFromCtx(const rt::Context& ctx);
  rt::Context InjectIgnoreResult(const rt::Context& ctx);
  bool GetIgnoreResultFromCtx(const rt::Context& ctx);

  // The outermost object (not owned).
  DB* db() const { return db_; }
  const DynamicConfig& dynamic_config() const { return dynamic_config_; }
  // The pool of a master or slave node for a schema, opened once per node.
  rt::Result<PoolPtr> getSqlDb(bool master, std::string_view schema = {});

 private:
  friend rt::Result<rt::Ptr<DB>> newDBByConfigNode(const ConfigNode& node, std::string_view group,
                                                   const rt::Ptr<ycache::Cache>& cache);

  DB* db_ = nullptr;
  rt::Context ctx_;
  std::string group_;
  std::string schema_;
  ytype::Bool debug_;
  rt::Ptr<ycache::Cache> cache_;
  ymap::StrAnyMap links_;
  rt::Ptr<ylog::ILogger> logger_;
  ConfigNode config_{};
  DynamicConfig dynamic_config_;
};

// Makes a driver's database object around a prepared core.
class Driver {
 public:
  virtual ~Driver() = default;
  virtual rt::Result<rt::Ptr<DB>> New(const Core& core, const ConfigNode& node) = 0;
};

// Forwards every operation to the object it wraps; the wrappers of the
// layer derive from it and replace what they change.
class ForwardingDB : public DB {
 public:
  explicit ForwardingDB(rt::Ptr<DB> inner) : inner_(std::move(inner)) {}
  const rt::Ptr<DB>& Inner() const { return inner_; }

  rt::Ptr<ycache::Cache> GetCache() override { return inner_->GetCache(); }
  std::pair<std::string, std::string> GetChars() override { return inner_->GetChars(); }
  ConfigNode GetConfig() override { return inner_->GetConfig(); }
  Core* GetCore() override { return inner_->GetCore(); }
  rt::Context GetCtx() override { return inner_->GetCtx(); }
  bool GetDebug() override { return inner_->GetDebug(); }
  bool GetDryRun() override { return inner_->GetDryRun(); }
  std::string GetGroup() override { return inner_->GetGroup(); }
  rt::Ptr<ylog::ILogger> GetLogger() override { return inner_->GetLogger(); }
  std::string GetPrefix() override { return inner_->GetPrefix(); }
  std::string GetSchema() override { return inner_->GetSchema(); }
  rt::Result<PoolPtr> Master(std::string_view schema = {}) override { return inner_->Master(schema); }
  rt::Result<PoolPtr> Open(const ConfigNode& node) override { return inner_->Open(node); }
  rt::error PingMaster() override { return inner_->PingMaster(); }
  rt::error PingSlave() override { return inner_->PingSlave(); }
  void SetDebug(bool debug) override { inner_->SetDebug(debug); }
  void SetDryRun(bool enabled) override { inner_->SetDryRun(enabled); }
  void SetLogger(rt::Ptr<ylog::ILogger> logger) override { inner_->SetLogger(std::move(logger)); }
  void SetMaxConnLifeTime(ytime::Duration d) override { inner_->SetMaxConnLifeTime(d); }
  void SetMaxIdleConnCount(rt::Int n) override { inner_->SetMaxIdleConnCount(n); }
  void SetMaxOpenConnCount(rt::Int n) override { inner_->SetMaxOpenConnCount(n); }
  rt::Result<PoolPtr> Slave(std::string_view schema = {}) override { return inner_->Slave(schema); }
  rt::Result<TableFieldMap> TableFields(const rt::Context& ctx, std::string_view table,
                                        std::string_view schema = {}) override {
    return inner_->TableFields(ctx, table, schema);
  }
  rt::Result<rt::Strings> Tables(const rt::Context& ctx, std::string_view schema = {}) override {
    return inner_->Tables(ctx, schema);
  }
  rt::Result<rt::Any> ConvertValueForLocal(const rt::Context& ctx, std::string_view fieldType,
                                           const rt::Any& fieldValue) override {
    return inner_->ConvertValueForLocal(ctx, fieldType, fieldValue);
  }
  rt::Result<std::string> CheckLocalTypeForField(const rt::Context& ctx, std::string_view fieldType,
                                                 const rt::Any& fieldValue) override {
    return inner_->CheckLocalTypeForField(ctx, fieldType, fieldValue);
  }
  rt::Result<rt::AnyMap> ConvertDataForRecord(const rt::Context& ctx, const rt::Any& value) override {
    return inner_->ConvertDataForRecord(ctx, value);
  }
  rt::Result<DoCommitOutput> DoCommit(const rt::Context& ctx, DoCommitInput in) override {
    return inner_->DoCommit(ctx, std::move(in));
  }
  rt::Result<SqlResult> DoExec(const rt::Context& ctx, const LinkPtr& link, std::string_view sql,
                               const rt::AnyList& args = {}) override {
    return inner_->DoExec(ctx, link, sql, args);
  }
  rt::Result<std::pair<std::string, rt::AnyList>> DoFilter(const rt::Context& ctx, const LinkPtr& link,
                                                           std::string sql, rt::AnyList args) override {
    return inner_->DoFilter(ctx, link, std::move(sql), std::move(args));
  }
  rt::Result<rt::Ptr<Stmt>> DoPrepare(const rt::Context& ctx, const LinkPtr& link, std::string_view sql) override {
    return inner_->DoPrepare(ctx, link, sql);
  }
  rt::Result<Result> DoQuery(const rt::Context& ctx, const LinkPtr& link, std::string_view sql,
                             const rt::AnyList& args = {}) override {
    return inner_->DoQuery(ctx, link, sql, args);
  }
  rt::Result<SqlResult> Exec(const rt::Context& ctx, std::string_view sql, const rt::AnyList& args = {}) override {
    return inner_->Exec(ctx, sql, args);
  }
  rt::Result<rt::Ptr<Stmt>> Prepare(const rt::Context& ctx, std::string_view sql, bool execOnMaster = false) override {
    return inner_->Prepare(ctx, sql, execOnMaster);
  }
  rt::Result<Result> Query(const rt::Context& ctx, std::string_view sql, const rt::AnyList& args = {}) override {
    return inner_->Query(ctx, sql, args);
  }
  rt::Ptr<ydb::Schema> Schema(std::string_view schema) override { return inner_->Schema(schema); }
  rt::Ptr<DB> Ctx(const rt::Context& ctx) override { return inner_->Ctx(ctx); }
  std::pair<rt::Context, rt::CancelFunc> GetCtxTimeout(const rt::Context& ctx, rt::Int timeoutType) override {
    return inner_->GetCtxTimeout(ctx, timeoutType);
  }
  rt::error Close(const rt::Context& ctx) override { return inner_->Close(ctx); }
  rt::Result<Result> GetAll(const rt::Context& ctx, std::string_view sql, const rt::AnyList& args = {}) override {
    return inner_->GetAll(ctx, sql, args);
  }
  rt::Result<Result> DoSelect(const rt::Context& ctx, const LinkPtr& link, std::string_view sql,
                              const rt::AnyList& args = {}) override {
    return inner_->DoSelect(ctx, link, sql, args);
  }
  rt::Result<Record> GetOne(const rt::Context& ctx, std::string_view sql, const rt::AnyList& args = {}) override {
    return inner_->GetOne(ctx, sql, args);
  }
  rt::Result<yvar::Vars> GetArray(const rt::Context& ctx, std::string_view sql, const rt::AnyList& args = {}) override {
    return inner_->GetArray(ctx, sql, args);
  }
  rt::Result<yvar::Var> GetValue(const rt::Context& ctx, std::string_view sql, const rt::AnyList& args = {}) override {
    return inner_->GetValue(ctx, sql, args);
  }
  rt::Result<rt::Int> GetCount(const rt::Context& ctx, std::string_view sql, const rt::AnyList& args = {}) override {
    return inner_->GetCount(ctx, sql, args);
  }
  rt::error GetScan(const rt::Context& ctx, const yconv::Pointer& pointer, std::string_view sql,
                    const rt::AnyList& args = {}) override {
    return inner_->GetScan(ctx, pointer, sql, args);
  }
  rt::Result<SqlResult> DoInsert(const rt::Context& ctx, const LinkPtr& link, std::string_view table,
                                 const rt::Slice<rt::AnyMap>& list, const DoInsertOption& option) override {
    return inner_->DoInsert(ctx, link, table, list, option);
  }
  rt::Result<SqlResult> DoUpdate(const rt::Context& ctx, const LinkPtr& link, std::string_view table,
                                 const rt::Any& data, std::string_view condition,
                                 const rt::AnyList& args = {}) override {
    return inner_->DoUpdate(ctx, link, table, data, condition, args);
  }
  rt::Result<SqlResult> DoDelete(const rt::Context& ctx, const LinkPtr& link, std::string_view table,
                                 std::string_view condition, const rt::AnyList& args = {}) override {
    return inner_->DoDelete(ctx, link, table, condition, args);
  }
  rt::Result<bool> HasTable(std::string_view name) override { return inner_->HasTable(name); }

  // Transactions.
  rt::Result<rt::Ptr<TX>> Begin(const rt::Context& ctx) override { return inner_->Begin(ctx); }
  rt::error Transaction(const rt::Context& ctx, const TXFunc& f) override { return inner_->Transaction(ctx, f); }

  // Writes by table name.
  rt::Result<SqlResult> Insert(const rt::Context& ctx, std::string_view table, const rt::Any& data,
                               rt::Int batch = 0) override {
    return inner_->Insert(ctx, table, data, batch);
  }
  rt::Result<SqlResult> InsertIgnore(const rt::Context& ctx, std::string_view table, const rt::Any& data,
                                     rt::Int batch = 0) override {
    return inner_->InsertIgnore(ctx, table, data, batch);
  }
  rt::Result<std::int64_t> InsertAndGetId(const rt::Context& ctx, std::string_view table, const rt::Any& data,
                                          rt::Int batch = 0) override {
    return inner_->InsertAndGetId(ctx, table, data, batch);
  }
  rt::Result<SqlResult> Replace(const rt::Context& ctx, std::string_view table, const rt::Any& data,
                                rt::Int batch = 0) override {
    return inner_->Replace(ctx, table, data, batch);
  }
  rt::Result<SqlResult> Save(const rt::Context& ctx, std::string_view table, const rt::Any& data,
                             rt::Int batch = 0) override {
    return inner_->Save(ctx, table, data, batch);
  }
  rt::Result<SqlResult> Update(const rt::Context& ctx, std::string_view table, const rt::Any& data,
                               const rt::Any& condition, const rt::AnyList& args = {}) override {
    return inner_->Update(ctx, table, data, condition, args);
  }
  rt::Result<SqlResult> Delete(const rt::Context& ctx, std::string_view table, const rt::Any& condition,
                               const rt::AnyList& args = {}) override {
    return inner_->Delete(ctx, table, condition, args);
  }

 private:
  rt::Ptr<DB> inner_;
};

// The object every registered driver's object is handed out in: logs the
// opening of pools and caches the columns of tables.
class DriverWrapperDB : public ForwardingDB {
 public:
  using ForwardingDB::ForwardingDB;
  rt::Result<PoolPtr> Open(const ConfigNode& node) override;
  rt::Result<TableFieldMap> TableFields(const rt::Context& ctx, std::string_view table,
                                        std::string_view schema = {}) override;
};

// What the registry files a driver in.
class DriverWrapper : public Driver {
 public:
  explicit DriverWrapper(rt::Ptr<Driver> driver) : driver_(std::move(driver)) {}
  rt::Result<rt::Ptr<DB>> New(const Core& core, const ConfigNode& node) override;

 private:
  rt::Ptr<Driver> driver_;
};

// The built-in driver "default": its Open yields no pool.
class DriverDefault : public Driver, public Core {
 public:
  DriverDefault() = default;
  explicit DriverDefault(const Core& core) : Core(core) {}
  rt::Result<rt::Ptr<DB>> New(const Core& core, const ConfigNode& node) override;
  rt::Result<PoolPtr> Open(const ConfigNode& node) override;
  rt::error PingMaster() override { return nullptr; }
  rt::error PingSlave() override { return nullptr; }
};

// Files the driver under the type name; a later registration replaces it.
void Register(std::string_view type_name, rt::Ptr<Driver> driver);

// A new object on a master node of the group ("default" when empty).
rt::Result<rt::Ptr<DB>> NewByGroup(std::string_view group = {});
// The one shared object of the group, built at first use.
rt::Result<rt::Ptr<DB>> Instance(std::string_view group = {});
// Builds an object of the group from the node through its type's driver,
// with a new select cache or the given one.
rt::Result<rt::Ptr<DB>> newDBByConfigNode(const ConfigNode& node, std::string_view group,
                                          const rt::Ptr<ycache::Cache>& cache = nullptr);

// The package's start-up: state made, the dry-run option read, "default"
// registered. Everything also works without it.
void Init();

}  // namespace ydb
