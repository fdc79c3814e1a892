/*
 * Rewrites a statement's numbered placeholders to "?" in two passes. SplitSql first cuts the text
 * into quoted and plain pieces, then ToOdbcPlaceholders copies the quoted ones unchanged and scans
 * the plain ones, noting each number in order. Arrange later uses that order to line up the
 * arguments with the question marks.
 */
#include "database/ysql/odbc_placeholders.h"

#include <cctype>

#include "internal/rt/format.h"

namespace ysql {

namespace {

// "$" and "#" count as word characters, so "@p1$" stays as written.
bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '$' || c == '#'; }

// The end of the quoted piece that starts at i (one past its close), or
// npos when none starts there.
std::size_t QuotedEnd(std::string_view sql, std::size_t i, const PlaceholderStyle& style) {
  const char c = sql[i];
  auto until = [&](std::string_view close, std::size_t from) {
    const std::size_t at = sql.find(close, from);
    return at == std::string_view::npos ? sql.size() : at + close.size();
  };
  if (c == '\'' || c == '"' || (c == '[' && style.brackets)) {
    const char close = c == '[' ? ']' : c;
    // A doubled close character stands for itself.
    std::size_t j = i + 1;
    for (;;) {
      j = sql.find(close, j);
      if (j == std::string_view::npos) return sql.size();
      // In 'it''s' the pair after "it" is skipped, and the literal ends at the last quote.
      if (j + 1 < sql.size() && sql[j + 1] == close) {
        j += 2;
        continue;
      }
      return j + 1;
    }
  }
  if (sql.substr(i, 2) == "--") return until("\n", i + 2);
  if (sql.substr(i, 2) == "/*") return until("*/", i + 2);
  return std::string_view::npos;
}

}  // namespace

std::vector<SqlPiece> SplitSql(std::string_view sql, const PlaceholderStyle& style) {
  std::vector<SqlPiece> pieces;
  // Start of the plain text not yet stored; it moves only when a quoted piece ends.
  std::size_t plain = 0;
  for (std::size_t i = 0; i < sql.size();) {
    const std::size_t end = QuotedEnd(sql, i, style);
    if (end == std::string_view::npos) {
      ++i;
      continue;
    }
    if (i > plain) pieces.push_back({sql.substr(plain, i - plain), false});
    // The pieces are views into sql, which has to outlive them.
    pieces.push_back({sql.substr(i, end - i), true});
    i = plain = end;
  }
  if (plain < sql.size()) pieces.push_back({sql.substr(plain), false});
  return pieces;
}

OdbcStatementText ToOdbcPlaceholders(std::string_view sql, const PlaceholderStyle& style) {
  OdbcStatementText out;
  out.sql.reserve(sql.size());
  const std::string_view prefix = style.prefix;
  for (const SqlPiece& piece : SplitSql(sql, style)) {
    const std::string_view t = piece.text;
    if (piece.quoted) {
      out.sql += t;
      continue;
    }
    for (std::size_t i = 0; i < t.size();) {
      std::size_t digits = i + prefix.size();
      // The start of a piece counts as the start of a word, even right after a quoted piece.
      const bool starts = t.compare(i, prefix.size(), prefix) == 0 && (i == 0 || !IsWordChar(t[i - 1]));
      std::size_t n = 0;
      bool overflow = false;
      while (starts && digits < t.size() && std::isdigit(static_cast<unsigned char>(t[digits])) != 0) {
        // Tested before the multiplication, and kept once set, so a wrapped n is never accepted:
        // 1000000000 passes, 10000000000 doesn't.
        overflow = overflow || n > 100000000;
        n = n * 10 + static_cast<std::size_t>(t[digits] - '0');
        ++digits;
      }
      const bool mark =
          starts && digits > i + prefix.size() && n > 0 && !overflow && (digits == t.size() || !IsWordChar(t[digits]));
      if (!mark) {
        // Just one character is copied, and the scan tries again from the next.
        out.sql += t[i++];
        continue;
      }
      out.sql += '?';
      out.order.push_back(n - 1);
      i = digits;
    }
  }
  return out;
}

rt::Result<const Values*> OdbcStatementText::Arrange(const Values& args, Values& store) const {
  // The result points at args or at store, so both have to live as long as it is used.
  if (order.empty()) return {&args, nullptr};
  store.clear();
  store.reserve(order.size());
  for (std::size_t index : order) {
    if (index >= args.size()) {
      return {nullptr, rt::NewError(rt::Sprintf("odbc: placeholder %d has no argument (%d given)", rt::Int(index + 1),
                                                rt::Int(args.size())))};
    }
    // A number used twice copies its argument twice, since each "?" takes its own value.
    store.push_back(args[index]);
  }
  return {&store, nullptr};
}

}  // namespace ysql
