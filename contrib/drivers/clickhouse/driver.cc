/*
 * Turns a configuration node into a ClickHouse source, opens the pool with it and registers the
 * driver once per process. Operations the driver refuses, such as transactions and insert-ignore,
 * return shared error objects that are built on first use and keep their identity, so callers can
 * compare against them. Both pings go through one helper that reshapes server errors. The context
 * key defined here links the update and delete methods to the statement filter.
 */
#include <mutex>

#include "contrib/drivers/clickhouse/clickhouse.h"
#include "database/ysql/clickhouse_source.h"
#include "database/ysql/errors.h"
#include "database/ysql/pool.h"
#include "internal/rt/format.h"
#include "os/yctx/yctx.h"
#include "text/yregex/yregex.h"

namespace clickhouse {

namespace {

constexpr const char* kWireName = "clickhouse";
// In "@h:9000/old?debug=true" the first group is "h:9000" and the second is "old"; the match stops
// at the question mark, which the class does not contain.
constexpr std::string_view kLinkDatabase = R"(@(.+?)/([\w\.\-]+)+)";

const rt::error& Fixed(const char* text) {
  // Never destroyed: callers compare with them until the process ends.
  return *new rt::error(rt::NewError(text));
}

// An error from getting the pool is returned before the pool is touched. A server error with code
// 7 and message "x" becomes "[7]x"; other errors, and nil, come back unchanged.
rt::error PingPool(const rt::Result<ydb::PoolPtr>& pool) {
  if (pool.err) return pool.err;
  rt::error err = pool.value->PingContext(rt::Background());
  if (const auto* server = err.As<ysql::ServerError>()) {
    return rt::NewError(rt::Sprintf("[%d]%s", rt::Int(server->Code()), server->Message()));
  }
  return err;
}

}  // namespace

const rt::error& ErrUnsupportedInsertIgnore() {
  // The static reference makes Fixed run once, on the first call; later calls return the same
  // object.
  static const rt::error& err = Fixed("unsupported method:InsertIgnore");
  return err;
}
const rt::error& ErrUnsupportedInsertGetId() {
  static const rt::error& err = Fixed("unsupported method:InsertGetId");
  return err;
}
const rt::error& ErrUnsupportedReplace() {
  static const rt::error& err = Fixed("unsupported method:Replace");
  return err;
}
const rt::error& ErrUnsupportedBegin() {
  static const rt::error& err = Fixed("unsupported method:Begin");
  return err;
}
const rt::error& ErrUnsupportedTransaction() {
  static const rt::error& err = Fixed("unsupported method:Transaction");
  return err;
}
const rt::error& ErrUnsupportedSave() {
  static const rt::error& err = Fixed("unsupported method:Save");
  return err;
}

const rt::Any& CtxKeyNeedParsedSql() {
  static const rt::Any& key = *new rt::Any(yctx::StrKey("NeedParsedSql"));
  return key;
}

std::string Source(const ydb::ConfigNode& node) {
  if (!node.Link.empty()) {
    if (node.Name.empty()) return node.Link;
    // Keeps the link and swaps its database: "@h:9000/old?debug=true" with Name "new" gives
    // "@h:9000/new?debug=true". If the replacement fails, the link is used as given.
    auto [replaced, err] = yregex::ReplaceStringFuncMatch(
        kLinkDatabase, node.Link, [&](const rt::Strings& m) { return "@" + m[1] + "/" + node.Name; });
    return err ? node.Link : replaced;
  }
  std::string source;
  const std::string name = ysql::ClickhousePathEscape(node.Name);
  if (!node.Pass.empty()) {
    source = rt::Sprintf("clickhouse://%s:%s@%s:%s/%s?debug=%t", ysql::ClickhouseUserEscape(node.User),
                         ysql::ClickhousePathEscape(node.Pass), node.Host, node.Port, name, node.Debug);
  } else {
    source = rt::Sprintf("clickhouse://%s@%s:%s/%s?debug=%t", ysql::ClickhouseUserEscape(node.User), node.Host,
                         node.Port, name, node.Debug);
  }
  // The source already has "?debug=" in it, so Extra continues the query with "&".
  if (!node.Extra.empty()) source = rt::Sprintf("%s&%s", source, node.Extra);
  return source;
}

std::string Driver::NodeDatabase() {
  const ydb::ConfigNode node = GetConfig();
  // Name wins over the database written in Link; the link is searched only when Name is empty.
  if (!node.Name.empty() || node.Link.empty()) return node.Name;
  auto [m, err] = yregex::MatchString(kLinkDatabase, node.Link);
  // A match holds the whole text and two groups, so the last entry is the database. A link without
  // one gives an empty string.
  return err || m.Len() < 3 ? std::string() : m[m.Len() - 1];
}

rt::Result<ydb::PoolPtr> Driver::Open(const ydb::ConfigNode& node) {
  const std::string source = Source(node);
  std::string shown = ydb::FilteredNodeLink(node);
  if (!node.Link.empty()) {
    auto [parsed, err] = ysql::ParseClickhouseSource(source);
    // A link that parses is shown by user, host, port and database, which leaves the password out;
    // one that does not parse keeps the filtered form.
    if (!err) shown = rt::Sprintf("%s@%s:%s/%s", parsed.user, parsed.host, parsed.port, parsed.database);
  }
  return ydb::OpenPool(kWireName, source, shown);
}

rt::Result<ydb::DoCommitOutput> Driver::DoCommit(const rt::Context& ctx, ydb::DoCommitInput in) {
  return Core::DoCommit(InjectIgnoreResult(ctx), std::move(in));
}

rt::Result<rt::Ptr<ydb::TX>> Driver::Begin(const rt::Context&) { return {nullptr, ErrUnsupportedBegin()}; }

rt::error Driver::Transaction(const rt::Context&, const ydb::TXFunc&) { return ErrUnsupportedTransaction(); }

rt::Result<ydb::SqlResult> Driver::InsertIgnore(const rt::Context&, std::string_view, const rt::Any&, rt::Int) {
  return {{}, ErrUnsupportedInsertIgnore()};
}

rt::Result<std::int64_t> Driver::InsertAndGetId(const rt::Context&, std::string_view, const rt::Any&, rt::Int) {
  return {0, ErrUnsupportedInsertGetId()};
}

rt::Result<ydb::SqlResult> Driver::Replace(const rt::Context&, std::string_view, const rt::Any&, rt::Int) {
  return {{}, ErrUnsupportedReplace()};
}

rt::Result<ydb::SqlResult> Driver::Save(const rt::Context&, std::string_view, const rt::Any&, rt::Int) {
  return {{}, ErrUnsupportedSave()};
}

rt::error Driver::PingMaster() { return PingPool(Master()); }

rt::error Driver::PingSlave() { return PingPool(Slave()); }

void Init() {
  static std::once_flag once;
  std::call_once(once, [] { ydb::RegisterDriver(rt::New<Driver>(), {"clickhouse"}); });
}

}  // namespace clickhouse
