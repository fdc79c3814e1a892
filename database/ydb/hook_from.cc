/*
 * Copies a statement character by character while tracking the open quote and the parenthesis
 * depth, and swaps a table word only after a " FROM " outside both. wordEnd cuts both the wanted
 * table and the word found, so they are compared as whole words.
 */
#include "database/ydb/hook_from.h"

#include <cstddef>

namespace ydb {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::size_t wordEnd(std::string_view text, std::size_t from) {
  while (from < text.size() && !isSpace(text[from])) ++from;
  return from;
}

// Whether " FROM " in any letter case starts at i.
bool fromAt(std::string_view sql, std::size_t i) {
  static constexpr std::string_view kFrom = " FROM ";
  // i is below sql.size() at the call, so the subtraction cannot wrap.
  if (sql.size() - i < kFrom.size()) return false;
  for (std::size_t k = 0; k < kFrom.size(); ++k) {
    const char c = sql[i + k];
    if ((c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c) != kFrom[k]) return false;
  }
  return true;
}

}  // namespace

std::string renameTopLevelFrom(std::string_view sql, std::string_view tables, std::string_view to) {
  const std::string_view table = tables.substr(0, wordEnd(tables, 0));
  std::string out;
  out.reserve(sql.size() + to.size());
  int depth = 0;
  char quote = 0;
  std::size_t i = 0;
  while (i < sql.size()) {
    const char c = sql[i];
    if (quote) {
      // A doubled quote closes the text and reopens it at the next character, so it stays quoted.
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"' || c == '`') {
      quote = c;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (depth > 0) --depth;
    } else if (depth == 0 && !table.empty() && fromAt(sql, i)) {
      const std::size_t start = i + 6;
      const std::size_t end = wordEnd(sql, start);
      if (end > start) {
        out.append(sql.substr(i, 6));
        out.append(sql.substr(start, end - start) == table ? to : sql.substr(start, end - start));
        // Stops on the space after the word, which may itself begin the next " FROM ".
        i = end;
        continue;
      }
    }
    out.push_back(c);
    ++i;
  }
  return out;
}

}  // namespace ydb
