// Turning any text's numbered placeholders back into "?" must not crash,
// must leave every literal, quoted name and comment as it was, and must
// give one argument index per placeholder; numbering the "?" again from
// those indexes gives a text that turns back into the same statement.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "database/ysql/odbc_placeholders.h"

namespace {

std::size_t PlainMarks(const std::vector<ysql::SqlPiece>& pieces) {
  std::size_t n = 0;
  for (const ysql::SqlPiece& p : pieces) {
    if (!p.quoted) n += static_cast<std::size_t>(std::count(p.text.begin(), p.text.end(), '?'));
  }
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const ysql::PlaceholderStyle& style = (data[0] & 1) != 0 ? ysql::kSqlServerMarks : ysql::kOracleMarks;
  const std::string_view sql(reinterpret_cast<const char*>(data) + 1, size - 1);
  const ysql::OdbcStatementText out = ysql::ToOdbcPlaceholders(sql, style);
  const auto before = ysql::SplitSql(sql, style);
  const auto after = ysql::SplitSql(out.sql, style);
  if (before.size() != after.size()) __builtin_trap();
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (before[i].quoted != after[i].quoted || (before[i].quoted && before[i].text != after[i].text)) __builtin_trap();
  }
  const std::size_t raw = PlainMarks(before);
  if (PlainMarks(after) != raw + out.order.size()) __builtin_trap();
  if (raw != 0) return 0;
  std::string again;
  std::size_t k = 0;
  for (const ysql::SqlPiece& p : after) {
    for (char c : p.text) {
      if (!p.quoted && c == '?') {
        again += std::string(style.prefix) + std::to_string(out.order[k++] + 1);
      } else {
        again += c;
      }
    }
  }
  const ysql::OdbcStatementText back = ysql::ToOdbcPlaceholders(again, style);
  if (back.sql != out.sql || back.order != out.order) __builtin_trap();
  return 0;
}
