#include "contrib/drivers/mysql/mysql.h"

#include <mutex>

#include "database/ydb/result.h"
#include "database/ysql/mysql_source.h"
#include "database/ysql/pool.h"
#include "database/ysql/sqlite_source.h"
#include "internal/rt/format.h"

namespace mysql {

namespace {

constexpr const char* kWireName = "mysql";

// The node's connection without its password, for messages: from the
// native link when the node has one.
std::string Description(const ydb::ConfigNode& node, const std::string& source) {
  if (!node.Link.empty()) {
    auto [s, err] = ysql::ParseMysqlSource(source);
    if (!err) return rt::Sprintf("%s@%s(%s)/%s", s.user, s.protocol.empty() ? "tcp" : s.protocol, s.address, s.database);
  }
  return ydb::FilteredNodeLink(node);
}

// A name quoted for the catalogue statement: a plain name as QuoteWord
// writes it, any other with its backquotes doubled, so it stays one name.
std::string QuoteName(ydb::Core& core, std::string_view name) {
  const std::string quoted = core.QuoteWord(name);
  if (quoted != name) return quoted;
  std::string out = "`";
  for (char c : name) {
    out += c;
    if (c == '`') out += '`';
  }
  return out + "`";
}

}  // namespace

std::string Source(ydb::ConfigNode& node) {
  if (!node.Link.empty()) {
    if (node.Name.empty()) return node.Link;
    // Only the database part after the address names the database; a "/"
    // inside an option's value ("loc=Asia/Shanghai") stays as it is.
    auto [s, err] = ysql::ParseMysqlSource(node.Link);
    if (err) return node.Link;
    return node.Link.substr(0, s.database_at) + node.Name + node.Link.substr(s.database_at + s.database.size());
  }
  std::string source = rt::Sprintf("%s:%s@%s(%s:%s)/%s?charset=%s", node.User, node.Pass, node.Protocol, node.Host,
                                   node.Port, node.Name, node.Charset);
  if (!node.Timezone.empty()) {
    if (node.Timezone.find('/') != std::string::npos) node.Timezone = ysql::QueryEscape(node.Timezone);
    source = rt::Sprintf("%s&loc=%s", source, node.Timezone);
  }
  if (!node.Extra.empty()) source = rt::Sprintf("%s&%s", source, node.Extra);
  return source;
}

rt::Result<ydb::PoolPtr> Driver::Open(const ydb::ConfigNode& config) {
  ydb::ConfigNode node = config;
  const std::string source = Source(node);
  return ydb::OpenPool(kWireName, source, Description(node, source));
}

rt::Result<rt::Strings> Driver::Tables(const rt::Context& ctx, std::string_view schema) {
  auto [result, err] = ydb::CatalogueQuery(*this, ctx, schema, "SHOW TABLES");
  if (err) return {{}, err};
  return {ydb::ValueTexts(result), nullptr};
}

rt::Result<ydb::TableFieldMap> Driver::TableFields(const rt::Context& ctx, std::string_view table,
                                                   std::string_view schema) {
  auto [result, err] =
      ydb::CatalogueQuery(*this, ctx, schema, rt::Sprintf("SHOW FULL COLUMNS FROM %s", QuoteName(*this, table)));
  if (err) return {{}, err};
  return {ydb::ColumnListFields(result), nullptr};
}

void Init() {
  static std::once_flag once;
  std::call_once(once, [] { ydb::RegisterDriver(rt::New<Driver>(), {"mysql", "mariadb", "tidb"}); });
}

}  // namespace mysql
