#include <mutex>

#include "database/ydb/db.h"
#include "database/ydb/state.h"
#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "internal/utils/text.h"
#include "os/yctx/yctx.h"

namespace ydb {

internalCtxData::internalCtxData(const internalCtxData& other) { *this = other; }

internalCtxData& internalCtxData::operator=(const internalCtxData& other) {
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
  if (!ctx.Value(CtxKeyIgnoreResult()).IsNil()) return ctx;
  return rt::WithValue(ctx, CtxKeyIgnoreResult(), true);
}

bool Core::GetIgnoreResultFromCtx(const rt::Context& ctx) { return !ctx.Value(CtxKeyIgnoreResult()).IsNil(); }

namespace {
// What links keeps per node key.
struct openedPool {
  YX_RECORD(openedPool, kPkgPath);
  PoolPtr pool;
};

std::string StripQuotes(DB& db, std::string_view schema) {
  auto [left, right] = db.GetChars();
  return utils::Trim(schema, left + right);
}
}  // namespace

rt::Result<PoolPtr> Core::Master(std::string_view schema) {
  return getSqlDb(true, StripQuotes(*db_, schema.empty() ? std::string_view(schema_) : schema));
}
rt::Result<PoolPtr> Core::Slave(std::string_view schema) {
  return getSqlDb(false, StripQuotes(*db_, schema.empty() ? std::string_view(schema_) : schema));
}

namespace {
rt::error Ping(const rt::Context& ctx, const rt::Result<PoolPtr>& pool) {
  if (pool.err) return pool.err;
  return pool.value ? pool.value->PingContext(ctx) : nullptr;
}
}  // namespace

rt::Result<PoolPtr> Core::Open(const ConfigNode& node) {
  return {nullptr, yerror::NewCodef(ycode::CodeNotSupported, "database driver of type \"%s\" supplies no Open",
                                    node.Type)};
}

rt::error Core::PingMaster() { return Ping(db_->GetCtx(), db_->Master()); }
rt::error Core::PingSlave() { return Ping(db_->GetCtx(), db_->Slave()); }

rt::Result<TableFieldMap> Core::TableFields(const rt::Context&, std::string_view, std::string_view) {
  return {};
}
rt::Result<rt::Strings> Core::Tables(const rt::Context&, std::string_view) { return {}; }

rt::Result<PoolPtr> Core::getSqlDb(bool master, std::string_view schema_arg) {
  const rt::Context ctx = db_->GetCtx();
  detail::StoredNode chosen;
  std::shared_lock<std::shared_mutex> lock;
  if (!group_.empty()) {
    lock = std::shared_lock(detail::Configs().mu);
    auto [node, err] = detail::ChooseNodeLocked(group_, master);
    if (err) return {nullptr, err};
    chosen = std::move(node);
  } else {
    chosen.node = db_->GetConfig();
  }
  ConfigNode& node = chosen.node;
  bool changed = chosen.key.empty();
  if (node.Charset.empty()) {
    node.Charset = "utf8";
    changed = true;
  }
  const std::string_view schema = schema_arg.empty() ? std::string_view(schema_) : schema_arg;
  if (!schema.empty() && schema != node.Name) {
    node.Name = std::string(schema);
    changed = true;
  }
  if (rt::Ptr<internalCtxData> data = GetInternalCtxDataFromCtx(ctx)) data->SetConfigNode(node);
  if (changed) chosen.key = detail::NodeKey(node);

  rt::error open_err;
  const rt::Any pool = links_.GetOrSetFuncLock(chosen.key, ymap::Factory([&]() -> rt::Any {
    auto [opened, err] = db_->Open(node);
    if (err || !opened) {
      open_err = err;
      return {};
    }
    const DynamicConfig& limits = dynamic_config_;
    opened->SetMaxIdleConns(limits.MaxIdleConnCount > 0 ? limits.MaxIdleConnCount : defaultMaxIdleConnCount);
    opened->SetMaxOpenConns(limits.MaxOpenConnCount > 0 ? limits.MaxOpenConnCount : defaultMaxOpenConnCount);
    opened->SetConnMaxLifetime(limits.MaxConnLifeTime.v > 0 ? limits.MaxConnLifeTime : defaultMaxConnLifeTime);
    auto held = rt::New<openedPool>();
    held->pool = std::move(opened);
    return rt::Any(std::move(held));
  }));
  if (open_err) return {nullptr, open_err};
  if (node.Debug) db_->SetDebug(true);
  if (node.DryRun) db_->SetDryRun(true);
  const auto* held = pool.As<rt::Ptr<openedPool>>();
  return {held ? (*held)->pool : nullptr, nullptr};
}

}  // namespace ydb
