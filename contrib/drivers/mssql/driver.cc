/*
 * Builds the SQL Server source from a configuration node and opens the pool with it, then stands
 * in front of the core on two paths. Statements are numbered, unquoted and paged before the core's
 * filter gets them, and replace and save inserts are turned away before the core's insert starts.
 * Source values are quoted where they need it, so a semicolon in a password does not begin a new
 * pair.
 */
#include <algorithm>
#include <mutex>

#include "contrib/drivers/mssql/mssql.h"
#include "contrib/drivers/mssql/statement_text.h"
#include "database/ysql/odbc_source.h"
#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "text/yregex/yregex.h"
#include "text/ystr/ystr.h"
#include "util/yconv/yconv.h"

namespace mssql {

namespace {

constexpr const char* kWireName = "sqlserver";

// ";key=value" with the value written as the source takes it.
void AppendPair(std::string& source, std::string_view key, std::string_view value) {
  source += ';';
  source += key;
  source += '=';
  source += ysql::SqlServerSourceValue(value);
}

// A key of Extra that would start another pair or end the key early.
bool IsBadKey(std::string_view key) { return key.empty() || key.find_first_of(";=\"'") != std::string_view::npos; }

}  // namespace

rt::Result<std::string> Source(const ydb::ConfigNode& node) {
  if (!node.Link.empty()) {
    if (node.Name.empty()) return {node.Link, nullptr};
    const std::string database = "database=" + ysql::SqlServerSourceValue(node.Name);
    // The match ends at a semicolon, so later pairs survive: "server=h;database=old;user id=sa"
    // with Name d becomes "server=h;database=d;user id=sa".
    return yregex::ReplaceStringFunc(R"(database=([\w\.\-]+)+)", node.Link,
                                     [&](const std::string&) { return database; });
  }
  std::string source = "user id=" + ysql::SqlServerSourceValue(node.User);
  AppendPair(source, "password", node.Pass);
  AppendPair(source, "server", node.Host);
  AppendPair(source, "port", node.Port);
  AppendPair(source, "database", node.Name);
  source += ";encrypt=disable";
  if (node.Extra.empty()) return {source, nullptr};
  auto [extra, err] = ystr::Parse(node.Extra);
  if (err) return {{}, err};
  std::vector<std::string> keys;
  for (const auto& [key, value] : extra) keys.push_back(key);
  // Sorting makes the source independent of the order in which the parsed map is walked.
  std::sort(keys.begin(), keys.end());
  // The adapter takes a key's last value: "encrypt" of Extra replaces the
  // disable above.
  for (const std::string& key : keys) {
    // Keys are written without quoting, unlike values, so one with a separator or quote in it is
    // refused. "a%3Db=1" decodes to the key "a=b" and ends here.
    if (IsBadKey(key)) {
      return {{}, yerror::NewCodef(ycode::CodeInvalidConfiguration, "invalid key %q in the extra of the node", key)};
    }
    // Find cannot miss, since the keys were collected from this same map.
    AppendPair(source, key, yconv::String(*extra.Find(key)));
  }
  return {source, nullptr};
}

rt::error RefusedInsert(const ydb::DoInsertOption& option, std::string_view driver) {
  if (option.InsertOption == ydb::InsertOptionReplace) {
    return yerror::NewCodef(ycode::CodeNotSupported, "Replace operation is not supported by %s driver", driver);
  }
  if (option.InsertOption == ydb::InsertOptionSave) {
    return yerror::NewCodef(ycode::CodeNotSupported, "Save operation is not supported by %s driver", driver);
  }
  return nullptr;
}

// Numbering and unquoting come first, so the paging step sees the final names and placeholders:
// "SELECT * FROM t WHERE a=? LIMIT 10" gets "@p1" and then loses its LIMIT to "TOP 10".
std::string FilterSql(std::string_view sql) { return RewritePaging(NumberAndUnquote(sql, kSqlServerText)); }

rt::Result<ydb::PoolPtr> Driver::Open(const ydb::ConfigNode& node) {
  auto [source, err] = Source(node);
  if (err) return {nullptr, err};
  // The source holds the password, so the filtered link is passed beside it as the text to show.
  return ydb::OpenPool(kWireName, source, ydb::FilteredNodeLink(node));
}

rt::Result<std::pair<std::string, rt::AnyList>> Driver::DoFilter(const rt::Context& ctx, const ydb::LinkPtr& link,
                                                                 std::string sql, rt::AnyList args) {
  return Core::DoFilter(ctx, link, FilterSql(sql), std::move(args));
}

rt::Result<ydb::SqlResult> Driver::DoInsert(const rt::Context& ctx, const ydb::LinkPtr& link, std::string_view table,
                                            const rt::Slice<rt::AnyMap>& list, const ydb::DoInsertOption& option) {
  // Nil lets the insert go on to the core, which also receives insert-ignore.
  if (rt::error err = RefusedInsert(option, "mssql")) return {{}, err};
  return Core::DoInsert(ctx, link, table, list, option);
}

void Init() {
  static std::once_flag once;
  std::call_once(once, [] { ydb::RegisterDriver(rt::New<Driver>(), {"mssql"}); });
}

}  // namespace mssql
