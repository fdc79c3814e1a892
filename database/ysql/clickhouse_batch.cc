#include "database/ysql/clickhouse_batch.h"

#include <cctype>

#include "database/ysql/clickhouse_literal.h"

namespace ysql {

namespace {

bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

bool WordAt(std::string_view sql, std::size_t i, std::string_view word) {
  if (i + word.size() > sql.size() || (i > 0 && IsWordChar(sql[i - 1]))) return false;
  for (std::size_t k = 0; k < word.size(); ++k) {
    if (std::toupper(static_cast<unsigned char>(sql[i + k])) != word[k]) return false;
  }
  return i + word.size() == sql.size() || !IsWordChar(sql[i + word.size()]);
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// The end of the top-level VALUES keyword of an INSERT, or 0.
std::size_t ValuesEnd(std::string_view sql) {
  if (!WordAt(sql, 0, "INSERT")) return 0;
  for (std::size_t i = 0; i < sql.size();) {
    if (const std::size_t end = ClickhouseSkipQuoted(sql, i); end != i) {
      i = end;
    } else if (WordAt(sql, i, "VALUES")) {
      return i + 6;
    } else {
      ++i;
    }
  }
  return 0;
}

}  // namespace

bool ClickhouseBatch::Add(std::string_view sql) {
  sql = TrimBlanks(sql);
  const std::size_t end = ValuesEnd(sql);
  if (end == 0) return false;
  const std::string_view rows = TrimBlanks(sql.substr(end));
  if (rows.empty() || rows.front() != '(' || rows.back() != ')') return false;
  const std::string_view head = TrimBlanks(sql.substr(0, end));
  if (parts_.empty() || parts_.back().head != head) {
    parts_.push_back({std::string(head), std::string(rows)});
  } else {
    parts_.back().rows += ',';
    parts_.back().rows += rows;
  }
  return true;
}

std::vector<std::string> ClickhouseBatch::Statements() const {
  std::vector<std::string> out;
  out.reserve(parts_.size());
  for (const Part& p : parts_) out.push_back(p.head + " " + p.rows);
  return out;
}

}  // namespace ysql
