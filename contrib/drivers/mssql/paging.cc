// The core's LIMIT clause written as SQL Server pages.
#include <cstdint>
#include <optional>

#include "contrib/drivers/mssql/mssql.h"
#include "contrib/drivers/mssql/statement_text.h"
#include "internal/rt/format.h"
#include "text/yregex/yregex.h"
#include "text/ystr/ystr.h"

namespace mssql {

namespace {

// The groups of the first match, or a nil list.
rt::Strings Match(std::string_view pattern, std::string_view text) { return yregex::MatchString(pattern, text).value; }

// Group 2 of a "keyword (.+) keyword" match whose keywords are the ones
// asked for; none when there is no such match.
std::optional<std::string> Between(std::string_view pattern, std::string_view text, std::string_view first,
                                   std::string_view last) {
  const rt::Strings m = Match(pattern, text);
  if (m.Len() < 4 || !ystr::Equal(m[1], first) || !ystr::Equal(m[3], last)) return std::nullopt;
  return m[2];
}

std::string Window(std::string_view order, std::string_view select, std::int64_t offset, std::int64_t count) {
  return rt::Sprintf(
      "SELECT * FROM (SELECT ROW_NUMBER() OVER (ORDER BY %s) as ROWNUMBER_, %s ) as TMP_ WHERE TMP_.ROWNUMBER_ > %d "
      "AND TMP_.ROWNUMBER_ <= %d",
      order, select, offset, offset + count);
}

}  // namespace

std::string RewritePaging(const std::string& sql) {
  if (const rt::Strings m = Match(R"(^SELECT(.+)LIMIT 1$)", sql); m.Len() == 2) {
    return rt::Sprintf("SELECT TOP 1 %s", m[1]);
  }
  // A count alone, as the model writes a limit without an offset.
  if (const rt::Strings m = Match(R"(^SELECT(.+)LIMIT (\d+)$)", sql); m.Len() == 3) {
    if (const auto count = LimitNumber(m[2])) return rt::Sprintf("SELECT TOP %d %s", *count, m[1]);
    return sql;
  }
  const rt::Slice<rt::Strings> all =
      yregex::MatchAllString(R"(^\s*(?i)(SELECT)|(LIMIT\s*(\d+)\s*,\s*(\d+)))", sql).value;
  if (all.Len() < 2 || !ystr::Equal(ystr::Trim(all[0][0]), "SELECT")) return sql;
  const rt::Strings& limit = all[1];
  if (!limit[0].starts_with("LIMIT") && !limit[0].starts_with("limit")) return sql;
  const auto select_to_limit = Between(R"(((?i)SELECT)(.+)((?i)LIMIT))", sql, "SELECT", "LIMIT");
  if (!select_to_limit) return sql;
  const auto offset = LimitNumber(limit[3]);
  const auto count = LimitNumber(limit[4]);
  if (!offset || !count || *count > INT64_MAX - *offset || *count > INT64_MAX / 2) return sql;

  if (const auto select = Between(R"(((?i)SELECT)(.+)((?i)ORDER BY))", sql, "SELECT", "ORDER BY")) {
    const auto order = Between(R"(((?i)ORDER BY)(.+)((?i)LIMIT))", sql, "ORDER BY", "LIMIT");
    return order ? Window(*order, *select, *offset, *count) : sql;
  }
  if (*offset == 0) {
    return rt::Sprintf("SELECT * FROM (SELECT TOP %d * FROM (SELECT TOP %d %s) as TMP1_ ) as TMP2_ ", *count,
                       *count * 2, *select_to_limit);
  }
  // Without an order the rows still have to be numbered for the offset to
  // be skipped; "(SELECT NULL)" numbers them as the server reads them.
  return Window("(SELECT NULL)", *select_to_limit, *offset, *count);
}

}  // namespace mssql
