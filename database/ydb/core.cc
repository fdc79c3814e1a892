/*
 * Picks the configuration node for a call and hands out its connection pool, opened at first use
 * and kept in links_. Master and Slave strip the quotes from the schema and go to getSqlDb, which
 * chooses the node, works out its key, records the node in the context's internalCtxData and then
 * finds the pool or opens it. GetConfig reads that record back, and Close takes closed pools out
 * of links_ so that a later call opens them anew. Operations that need another one call it through
 * db_, so it must be set before they run.
 */
#include <mutex>

#include "database/ydb/db.h"
#include "database/ysql/pool.h"
#include "database/ydb/state.h"
#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "internal/intlog/intlog.h"
#include "os/ycache/ycache.h"
#include "internal/utils/text.h"
#include "os/yctx/yctx.h"

namespace ydb {

internalCtxData::internalCtxData(const internalCtxData& other) { *this = other; }

internalCtxData& internalCtxData::operator=(const internalCtxData& other) {
  // Without this test a self-assignment would lock the same std::mutex twice, which is undefined.
  // For two objects scoped_lock avoids a deadlock even when a = b and b = a run at once.
  if (this == &other) return *this;
  std::scoped_lock lock(mu_, other.mu_);
  db_ = other.db_;
  node_ = other.node_;
  first_result_column_ = other.first_result_column_;
  return *this;
}

ConfigNode internalCtxData::GetConfigNode() const {
  std::lock_guard lock(mu_);
  return node_;
}
void internalCtxData::SetConfigNode(ConfigNode node) {
  std::lock_guard lock(mu_);
  node_ = std::move(node);
}
std::string internalCtxData::GetFirstResultColumn() const {
  std::lock_guard lock(mu_);
  return first_result_column_;
}
void internalCtxData::SetFirstResultColumn(std::string column) {
  std::lock_guard lock(mu_);
  first_result_column_ = std::move(column);
}

namespace {
const rt::Any& StrKey(const char* name) {
  // Allocated once per accessor and not freed, so the references the accessors return stay valid
  // even while statics are destroyed at exit.
  return *new rt::Any(yctx::StrKey{std::string(name)});
}
}  // namespace

const rt::Any& CtxKeyInternalCtxData() {
  static const rt::Any& key = StrKey("InternalCtxData");
  return key;
}
const rt::Any& CtxKeyIgnoreResult() {
  static const rt::Any& key = StrKey("IgnoreResult");
  return key;
}
const rt::Any& CtxKeyForDB() {
  static const rt::Any& key = StrKey("CtxKeyForDB");
  return key;
}

bool Core::GetDryRun() { return config_.DryRun || detail::AllDryRun(); }

ConfigNode Core::GetConfig() {
  if (rt::Ptr<internalCtxData> data = GetInternalCtxDataFromCtx(db_->GetCtx())) {
    ConfigNode node = data->GetConfigNode();
    // getSqlDb also records nodes renamed to another schema. If config_ names app and Master was
    // called for logs, the recorded name differs and config_ is returned instead.
    if (node.Name == config_.Name) return node;
  }
  return config_;
}

std::string Core::GetSchema() { return schema_.empty() ? db_->GetConfig().Name : schema_; }

rt::Context Core::InjectInternalCtxData(const rt::Context& ctx) {
  if (!ctx.Value(CtxKeyInternalCtxData()).IsNil()) return ctx;
  rt::Ptr<DB> self = db_ ? rt::Ptr<DB>(db_->shared_from_this()) : nullptr;
  return rt::WithValue(ctx, CtxKeyInternalCtxData(), rt::Any(rt::New<internalCtxData>(std::move(self), config_)));
}

rt::Ptr<internalCtxData> Core::GetInternalCtxDataFromCtx(const rt::Context& ctx) {
  const rt::Any v = ctx.Value(CtxKeyInternalCtxData());
  if (const auto* data = v.As<rt::Ptr<internalCtxData>>()) return *data;
  return nullptr;
}

rt::Context Core::InjectIgnoreResult(const rt::Context& ctx) {
  // Presence alone is the flag, since GetIgnoreResultFromCtx tests for nil and does not look at
  // the value.
  if (!ctx.Value(CtxKeyIgnoreResult()).IsNil()) return ctx;
  return rt::WithValue(ctx, CtxKeyIgnoreResult(), true);
}

bool Core::GetIgnoreResultFromCtx(const rt::Context& ctx) { return !ctx.Value(CtxKeyIgnoreResult()).IsNil(); }

namespace {
// What links keeps per node key: the pool and its node's description
// without the password, for the log.
struct openedPool {
  YX_RECORD(openedPool, kPkgPath);
  PoolPtr pool;
  std::string node;
};

std::string StripQuotes(DB& db, std::string_view schema) {
  if (schema.empty()) return {};
  auto [left, right] = db.GetChars();
  return utils::Trim(schema, left + right);
}
}  // namespace

rt::Result<PoolPtr> Core::Master(std::string_view schema) {
  // The fallback to schema_ comes before the stripping, so a quoted schema_ loses its quotes too;
  // getSqlDb's own fallback would take it as stored.
  return getSqlDb(true, StripQuotes(*db_, schema.empty() ? std::string_view(schema_) : schema));
}
rt::Result<PoolPtr> Core::Slave(std::string_view schema) {
  return getSqlDb(false, StripQuotes(*db_, schema.empty() ? std::string_view(schema_) : schema));
}

namespace {
rt::error Ping(const rt::Context& ctx, const rt::Result<PoolPtr>& pool, const char* failed) {
  if (pool.err) return pool.err;
  if (!pool.value) return nullptr;
  if (rt::error err = pool.value->PingContext(ctx)) return yerror::WrapCode(ycode::CodeDbOperationError, err, failed);
  return nullptr;
}
}  // namespace

rt::error Core::Close(const rt::Context& ctx) {
  if (cache_) {
    if (rt::error err = cache_->Close(ctx)) return err;
  }
  rt::error first;
  links_.LockFunc([&](rt::AnyMap links) {
    rt::Strings closed;
    for (const auto& [key, value] : links) {
      const auto* held = value.As<rt::Ptr<openedPool>>();
      if (!held || !*held) continue;
      rt::error err = (*held)->pool ? (*held)->pool->Close() : nullptr;
      if (err) err = yerror::WrapCode(ycode::CodeDbOperationError, err, "db.Close failed");
      intlog::Printf(ctx, "close link: %s, err: %v", (*held)->node, err);
      if (err) {
        first = err;
        // Stops at the first failure. With pools visited as A, B, C and B failing, A leaves the
        // map while B and C stay, so another Close tries them again.
        break;
      }
      closed.Append(key);
    }
    for (const std::string& key : closed) links.Delete(key);
  });
  return first;
}

rt::Result<PoolPtr> Core::Open(const ConfigNode& node) {
  return {nullptr, yerror::NewCodef(ycode::CodeNotSupported, "database driver of type \"%s\" supplies no Open",
                                    node.Type)};
}

rt::error Core::PingMaster() { return Ping(db_->GetCtx(), db_->Master(), "master.Ping failed"); }
rt::error Core::PingSlave() { return Ping(db_->GetCtx(), db_->Slave(), "slave.Ping failed"); }

rt::Result<TableFieldMap> Core::TableFields(const rt::Context&, std::string_view, std::string_view) {
  return {};
}
rt::Result<rt::Strings> Core::Tables(const rt::Context&, std::string_view) { return {}; }

namespace {
// The pool key of a stored node given another schema, made once per
// stored key and schema.
std::string RenamedKey(const ConfigNode& renamed, const std::string& stored_key, std::string_view schema) {
  static auto* mu = new std::shared_mutex;
  static auto* keys = new rt::Map<std::string, std::string>(rt::Map<std::string, std::string>::Make());
  std::string id = stored_key;
  // The zero byte keeps pairs apart: without it key ab with schema c and key a with schema bc
  // would share one id.
  id += '\0';
  id += schema;
  {
    std::shared_lock lock(*mu);
    if (const std::string* key = keys->Find(id)) return *key;
  }
  std::string key = detail::NodeKey(renamed);
  std::unique_lock lock(*mu);
  keys->Set(std::move(id), key);
  return key;
}
}  // namespace

rt::Result<PoolPtr> Core::getSqlDb(bool master, std::string_view schema_arg) {
  const rt::Context ctx = db_->GetCtx();
  // The stored node and its key serve as they are unless this call changes
  // the node; then the copy and its own key do.
  const ConfigNode* node = nullptr;
  const std::string* key = nullptr;
  ConfigNode changed;
  std::string changed_key;
  // Declared out here so that it is held until the return: node and key may point into the shared
  // configuration. Nothing called below, db_->Open included, may take that mutex exclusively.
  std::shared_lock<std::shared_mutex> lock;
  if (!group_.empty()) {
    lock = std::shared_lock(detail::Configs().mu);
    auto [chosen, err] = detail::ChooseNodeLocked(group_, master);
    if (err) return {nullptr, err};
    node = &chosen->node;
    key = &chosen->key;
  } else {
    changed = db_->GetConfig();
    node = &changed;
  }
  const std::string_view schema = schema_arg.empty() ? std::string_view(schema_) : schema_arg;
  const bool rename = !schema.empty() && schema != node->Name;
  if (node->Charset.empty() || rename || !key) {
    if (node != &changed) changed = *node;
    if (changed.Charset.empty()) changed.Charset = "utf8";
    if (rename) changed.Name = std::string(schema);
    // Three cases: without a group the key is made from the node; a group node given another
    // schema gets a RenamedKey; one that merely lacked a charset keeps its stored key, although
    // the copy now says utf8.
    changed_key = !key ? detail::NodeKey(changed) : rename ? RenamedKey(changed, *key, schema) : *key;
    node = &changed;
    key = &changed_key;
  }
  if (rt::Ptr<internalCtxData> data = GetInternalCtxDataFromCtx(ctx)) data->SetConfigNode(*node);

  rt::error open_err;
  auto [found, present] = links_.Search(*key);
  const rt::Any pool = present ? std::move(found) : links_.GetOrSetFuncLock(*key, ymap::Factory([&]() -> rt::Any {
    auto [opened, err] = db_->Open(*node);
    if (err || !opened) {
      // The factory can return just the value, so the error leaves through open_err; it stays null
      // when the driver gives neither a pool nor an error.
      open_err = err;
      return {};
    }
    const DynamicConfig& limits = dynamic_config_;
    // Limits of zero or less fall back to the defaults: an idle count of 0 becomes 10, while 25
    // stays 25. They are applied at opening, so later SetMax calls do not reach a pool already in
    // links_.
    opened->SetMaxIdleConns(limits.MaxIdleConnCount > 0 ? limits.MaxIdleConnCount : defaultMaxIdleConnCount);
    opened->SetMaxOpenConns(limits.MaxOpenConnCount > 0 ? limits.MaxOpenConnCount : defaultMaxOpenConnCount);
    opened->SetConnMaxLifetime(limits.MaxConnLifeTime.v > 0 ? limits.MaxConnLifeTime : defaultMaxConnLifeTime);
    auto held = rt::New<openedPool>();
    held->pool = std::move(opened);
    held->node = rt::Sprintf("%s@%s(%s:%s)/%s", node->User, node->Protocol, node->Host, node->Port, node->Name);
    return rt::Any(std::move(held));
  }));
  if (open_err) return {nullptr, open_err};
  // A node can turn these on but not off: a false flag leaves the object's setting alone.
  if (node->Debug) db_->SetDebug(true);
  if (node->DryRun) db_->SetDryRun(true);
  const auto* held = pool.As<rt::Ptr<openedPool>>();
  return {held ? (*held)->pool : nullptr, nullptr};
}

}  // namespace ydb
