// The statement GetCount runs.
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "database/ydb/select_internal.h"

namespace ydb::detail {
namespace {

// The cast is needed because std::isalnum is undefined for negative values, which bytes of UTF-8
// text can be where char is signed.
bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Whether the word w stands at i of s on its own, letter case ignored.
bool WordAt(std::string_view s, std::size_t i, std::string_view w) {
  // Keeps the indexing below within s.
  if (i + w.size() > s.size()) return false;
  for (std::size_t k = 0; k < w.size(); ++k) {
    // Only s is raised to upper case, so w must be passed in capitals.
    if (std::toupper(static_cast<unsigned char>(s[i + k])) != w[k]) return false;
  }
  // Both neighbours are tested, so FROM is found neither in valid_from nor in from_date.
  if (i > 0 && IsWordChar(s[i - 1])) return false;
  return i + w.size() == s.size() || !IsWordChar(s[i + w.size()]);
}

// The statement taken apart at its own level: the selected expressions
// and where the word FROM stands; nested parentheses and quoted texts
// are skipped.
struct SelectParts {
  std::vector<std::string_view> expressions;
  std::size_t from = std::string_view::npos;
  bool nested_select = false;
};

// list_start must lie past the leading SELECT, or that word would count as a nested one. The scan
// goes on after FROM, because a later SELECT, in a WHERE or after a UNION, still decides how the
// rows are counted.
SelectParts Split(std::string_view sql, std::size_t list_start) {
  SelectParts parts;
  int depth = 0;
  std::size_t expr_start = list_start;
  for (std::size_t i = list_start; i < sql.size(); ++i) {
    const char c = sql[i];
    if (c == '\'' || c == '"' || c == '`') {
      // Jumps to the closing quote. A doubled quote, as in 'it''s', reads as two adjacent texts,
      // and an unclosed one ends the scan.
      const std::size_t end = sql.find(c, i + 1);
      if (end == std::string_view::npos) break;
      i = end;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      --depth;
    } else if (WordAt(sql, i, "SELECT")) {
      // Holds at any depth, unlike the comma and FROM tests.
      parts.nested_select = true;
    } else if (depth == 0 && c == ',' && parts.from == std::string_view::npos) {
      // The commas of substr(name, 1, 1) stand at depth 1, so the call stays one expression.
      parts.expressions.push_back(sql.substr(expr_start, i - expr_start));
      expr_start = i + 1;
    } else if (depth == 0 && parts.from == std::string_view::npos && WordAt(sql, i, "FROM")) {
      parts.expressions.push_back(sql.substr(expr_start, i - expr_start));
      parts.from = i;
    }
  }
  return parts;
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

bool IsCount(std::string_view expression) {
  if (!WordAt(expression, 0, "COUNT")) return false;
  // Accepts blanks before the parenthesis, as in COUNT (*). WordAt has shown that at least five
  // characters exist, so substr(5) is in range.
  return TrimBlanks(expression.substr(5)).starts_with('(');
}

}  // namespace

std::string CountStatement(std::string_view sql) {
  const std::string_view statement = TrimBlanks(sql);
  if (!WordAt(statement, 0, "SELECT")) return std::string(sql);
  std::size_t list_start = 6;
  if (list_start == statement.size() || !std::isspace(static_cast<unsigned char>(statement[list_start]))) {
    return std::string(sql);
  }
  const SelectParts parts = Split(statement, list_start);
  // Without a FROM at its own level, as in SELECT 1, the statement is sent unchanged.
  if (parts.from == std::string_view::npos) return std::string(sql);
  // front() exists because Split sets from only together with adding an expression.
  const std::string_view first = TrimBlanks(parts.expressions.front());
  if (IsCount(first)) return std::string(sql);
  // Several expressions do not fit into one COUNT, and a nested SELECT may be a UNION whose other
  // half must be counted too, so the whole statement becomes a derived table.
  if (parts.expressions.size() > 1 || parts.nested_select || first.empty()) {
    return "SELECT COUNT(1) FROM (" + std::string(statement) + ") AS T";
  }
  // The caller's spelling of SELECT is kept, and the text from FROM on is copied as it stands:
  // "select  name\n from t" becomes "select COUNT(name) from t".
  std::string out(statement.substr(0, 6));
  out += " COUNT(";
  out += first;
  out += ") ";
  out += statement.substr(parts.from);
  return out;
}

}  // namespace ydb::detail
