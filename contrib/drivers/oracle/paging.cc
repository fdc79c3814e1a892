// The core's LIMIT clause written as an Oracle ROWNUM sub-select.
#include <cstdint>
#include <optional>

#include "contrib/drivers/mssql/statement_text.h"
#include "contrib/drivers/oracle/oracle.h"
#include "internal/rt/format.h"
#include "text/yregex/yregex.h"
#include "text/ystr/ystr.h"

namespace oracle {

std::string RewritePaging(const std::string& sql) {
  const rt::Slice<rt::Strings> all =
      yregex::MatchAllString(R"(^\s*(?i)(SELECT)|(LIMIT\s*(\d+)\s*,{0,1}\s*(\d*)))", sql).value;
  if (all.Len() < 2 || ystr::ToUpper(ystr::Trim(all[0][0])) != "SELECT" || !all[1][0].starts_with("LIMIT")) {
    return sql;
  }
  const rt::Strings body = yregex::MatchString(R"(((?i)SELECT)(.+)((?i)LIMIT))", sql).value;
  if (body.Len() < 4 || !ystr::Equal(body[1], "SELECT") || !ystr::Equal(body[3], "LIMIT")) return sql;
  const rt::Strings& limit = all[1];
  std::optional<std::int64_t> lower = 0;
  std::optional<std::int64_t> upper = mssql::LimitNumber(limit[3]);
  if (!limit[4].empty()) {
    lower = upper;
    const auto count = mssql::LimitNumber(limit[4]);
    upper = lower && count && *count <= INT64_MAX - *lower ? std::optional(*lower + *count) : std::nullopt;
  }
  if (!lower || !upper) return sql;
  return rt::Sprintf(
      "SELECT * FROM (SELECT YXORM.*, ROWNUM ROWNUM_ FROM (%s %s) YXORM WHERE ROWNUM <= %d) WHERE "
      "ROWNUM_ > %d",
      body[1], body[2], *upper, *lower);
}

}  // namespace oracle
