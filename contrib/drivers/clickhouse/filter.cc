/*
 * Rewrites statements before they are sent: question marks become numbered placeholders, and
 * updates and deletes become ClickHouse's ALTER TABLE mutations. Numbering depends on whether
 * there are arguments, the mutation step on a flag in the context. DoUpdate and DoDelete set that
 * flag and hand over to the core; DoFilter reads it from the context it receives.
 */
#include <cctype>

#include "contrib/drivers/clickhouse/clickhouse.h"
#include "database/ysql/clickhouse_literal.h"
#include "text/yregex/yregex.h"

namespace clickhouse {

namespace {

// A table name, with a database and a dot before it or not; one letter is
// a name too.
constexpr std::string_view kDeletePattern = R"((?i)DELETE[\s]+?FROM[\s]+?(\w+(?:\.\w+)?))";
constexpr std::string_view kUpdatePattern = R"((?i)UPDATE[\s]+?(\w+(?:\.\w+)?)[\s]+?SET)";

std::string NumberPlaceholders(std::string_view sql) {
  std::string out;
  out.reserve(sql.size() + 8);
  int n = 0;
  for (std::size_t i = 0; i < sql.size();) {
    // An end other than i means quoted text starts here, and it is copied whole. So "a=? AND
    // b='?'" becomes "a=$1 AND b='?'".
    if (const std::size_t end = ysql::ClickhouseSkipQuoted(sql, i); end != i) {
      out.append(sql.substr(i, end - i));
      i = end;
    } else if (sql[i] == '?') {
      out += '$';
      out += std::to_string(++n);
      ++i;
    } else {
      out += sql[i++];
    }
  }
  return out;
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

rt::Result<std::string> Mutation(std::string sql) {
  auto [found, err] = yregex::MatchString(R"((?i)^UPDATE|DELETE)", Trimmed(sql));
  if (err) return {{}, err};
  if (found.Len() == 0) return {std::move(sql), nullptr};
  std::string word = found[0];
  // The match ignores case, so the word is raised to upper case before it is compared.
  for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (word == "DELETE") {
    // "DELETE FROM t WHERE id=$1" becomes "ALTER TABLE t DELETE WHERE id=$1"; the text after the
    // table name is kept.
    return yregex::ReplaceStringFuncMatch(kDeletePattern, sql,
                                          [](const rt::Strings& m) { return "ALTER TABLE " + m[1] + " DELETE"; });
  }
  // "UPDATE t SET a=$1" becomes "ALTER TABLE t UPDATE a=$1", so SET disappears with the match.
  return yregex::ReplaceStringFuncMatch(kUpdatePattern, sql,
                                        [](const rt::Strings& m) { return "ALTER TABLE " + m[1] + " UPDATE"; });
}

rt::Context NeedParsed(const rt::Context& ctx) {
  // A value already under the key is kept, even false, so a caller's own setting wins.
  if (ctx.Value(CtxKeyNeedParsedSql()).IsNil()) return rt::WithValue(ctx, CtxKeyNeedParsedSql(), rt::Any(true));
  return ctx;
}

}  // namespace

rt::Result<std::string> FilterSql(std::string_view sql, bool hasArgs, bool needParsedSql) {
  // Without arguments a question mark is no placeholder and stays as written.
  std::string out = hasArgs ? NumberPlaceholders(sql) : std::string(sql);
  if (!needParsedSql) return {std::move(out), nullptr};
  return Mutation(std::move(out));
}

rt::Result<std::pair<std::string, rt::AnyList>> Driver::DoFilter(const rt::Context& ctx, const ydb::LinkPtr&,
                                                                 std::string sql, rt::AnyList args) {
  const rt::Any flag = ctx.Value(CtxKeyNeedParsedSql());
  // A missing flag, or one that is not a bool, counts as false.
  const bool need = flag.As<bool>() != nullptr && *flag.As<bool>();
  auto [out, err] = FilterSql(sql, args.Len() > 0, need);
  if (err) return {{}, err};
  return {{std::move(out), std::move(args)}, nullptr};
}

rt::Result<ydb::SqlResult> Driver::DoUpdate(const rt::Context& ctx, const ydb::LinkPtr& link, std::string_view table,
                                            const rt::Any& data, std::string_view condition,
                                            const rt::AnyList& args) {
  return Core::DoUpdate(NeedParsed(ctx), link, table, data, condition, args);
}

rt::Result<ydb::SqlResult> Driver::DoDelete(const rt::Context& ctx, const ydb::LinkPtr& link, std::string_view table,
                                            std::string_view condition, const rt::AnyList& args) {
  return Core::DoDelete(NeedParsed(ctx), link, table, condition, args);
}

}  // namespace clickhouse
