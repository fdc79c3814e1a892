#include <algorithm>
#include <mutex>

#include "contrib/drivers/pgsql/pgsql.h"
#include "contrib/drivers/pgsql/placeholders.h"
#include "database/ysql/pg_source.h"
#include "os/yctx/yctx.h"
#include "text/yregex/yregex.h"
#include "text/ystr/ystr.h"
#include "util/yconv/yconv.h"

namespace pgsql {

namespace {

constexpr const char* kWireName = "postgres";

// " key=value" with the value written as the source takes it.
void AppendPair(std::string& source, std::string_view key, std::string_view value) {
  source += ' ';
  source += key;
  source += '=';
  source += ysql::PgSourceValue(value);
}

}  // namespace

ydb::SqlResult Result::ToSqlResult() const {
  ysql::ExecResult r;
  r.rows_affected = {affected, nullptr};
  r.last_insert_id = {lastInsertId, lastInsertIdError};
  ydb::SqlResult out;
  out.Result = ysql::Result(std::move(r));
  return out;
}

const rt::Any& CtxKeyPrimaryKey() {
  static const rt::Any& key = *new rt::Any(yctx::StrKey("primary_key"));
  return key;
}

rt::Result<std::string> Source(const ydb::ConfigNode& node) {
  if (!node.Link.empty()) {
    if (node.Name.empty()) return {node.Link, nullptr};
    const std::string dbname = "dbname=" + ysql::PgSourceValue(node.Name);
    return yregex::ReplaceStringFunc(R"(dbname=([\w\.\-]+)+)", node.Link,
                                     [&](const std::string&) { return dbname; });
  }
  std::string source = "user=" + ysql::PgSourceValue(node.User);
  AppendPair(source, "password", node.Pass);
  AppendPair(source, "host", node.Host);
  AppendPair(source, "port", node.Port);
  if (!node.Name.empty()) AppendPair(source, "dbname", node.Name);
  source += " sslmode=disable";
  if (!node.Namespace.empty()) AppendPair(source, "search_path", node.Namespace);
  if (!node.Timezone.empty()) AppendPair(source, "timezone", node.Timezone);
  if (!node.Extra.empty()) {
    auto [extra, err] = ystr::Parse(node.Extra);
    if (err) return {{}, err};
    std::vector<std::string> keys;
    for (const auto& [key, value] : extra) keys.push_back(key);
    std::sort(keys.begin(), keys.end());
    // The adapter takes a key's last value: a key of Extra replaces the
    // same key above (sslmode=require turns the disable off).
    for (const std::string& key : keys) AppendPair(source, key, yconv::String(*extra.Find(key)));
  }
  return {source, nullptr};
}

rt::Result<ydb::PoolPtr> Driver::Open(const ydb::ConfigNode& node) {
  auto [source, err] = Source(node);
  if (err) return {nullptr, err};
  return ydb::OpenPool(kWireName, source, ydb::FilteredNodeLink(node));
}

rt::Result<std::pair<std::string, rt::AnyList>> Driver::DoFilter(const rt::Context& ctx, const ydb::LinkPtr& link,
                                                                 std::string sql, rt::AnyList args) {
  return Core::DoFilter(ctx, link, FilterSql(sql), std::move(args));
}

void Init() {
  static std::once_flag once;
  std::call_once(once, [] { ydb::RegisterDriver(rt::New<Driver>(), {"pgsql"}); });
}

}  // namespace pgsql
