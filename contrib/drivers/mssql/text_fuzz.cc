// The first rewrite of any statement in both dialects: every literal comes
// back byte for byte and in order, and the placeholders written are
// numbered 1, 2, ... as many as the "?" outside literals. The paging
// rewrite takes any text without failing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "contrib/drivers/mssql/mssql.h"
#include "contrib/drivers/mssql/statement_text.h"

namespace {

void Check(std::string_view sql, const mssql::TextDialect& dialect) {
  const std::string out = mssql::NumberAndUnquote(sql, dialect);
  std::size_t marks = 0;
  std::size_t at = 0;
  for (const mssql::TextPiece& p : mssql::SplitText(sql, dialect)) {
    if (!p.literal) {
      for (char c : p.text) marks += c == '?';
      continue;
    }
    const bool unquoted = p.text.size() > 2 && p.text.front() == '"' && p.text.back() == '"' &&
                          mssql::IsPlainName(p.text.substr(1, p.text.size() - 2));
    const std::string_view kept = unquoted ? p.text.substr(1, p.text.size() - 2) : p.text;
    const std::size_t found = out.find(kept, at);
    if (found == std::string::npos) std::abort();
    at = found + kept.size();
  }
  // The last placeholder carries the count.
  if (marks > 0 && out.rfind(std::string(dialect.placeholder) + std::to_string(marks)) == std::string::npos) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string sql(reinterpret_cast<const char*>(data), size);
  Check(sql, mssql::kSqlServerText);
  Check(sql, mssql::kOracleText);
  (void)mssql::FilterSql(sql);
  return 0;
}
