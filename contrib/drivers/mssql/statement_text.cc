/*
 * A single left-to-right scan cuts a statement into code and literals, and the rewrite then works
 * piece by piece. LiteralEnd tells whether a literal opens at an offset, and SplitText jumps past
 * the whole of it, so an apostrophe inside a comment or a quoted name opens nothing.
 * NumberAndUnquote rebuilds the statement from those pieces, which are views into the caller's
 * text and must not outlive it. The remaining public functions are small helpers that share no
 * state with the scan.
 */
#include "contrib/drivers/mssql/statement_text.h"

#include <cctype>
#include <charconv>

namespace mssql {

namespace {

// Bytes with the high bit set count as word characters, so a UTF-8 letter before a q makes that q
// part of a longer name.
bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || (c & 0x80) != 0; }

// The end of the quoted run that starts at i and closes with close; a
// doubled close stays inside.
std::size_t QuotedEnd(std::string_view s, std::size_t i, char close) {
  // Starts behind the opening quote, which may differ from close, as "[" does. For 'it''s' the
  // pair at 3 and 4 is skipped and the result is 7.
  for (++i; i < s.size(); ++i) {
    if (s[i] != close) continue;
    if (i + 1 < s.size() && s[i + 1] == close) {
      ++i;
    } else {
      return i + 1;
    }
  }
  return s.size();
}

std::size_t BlockCommentEnd(std::string_view s, std::size_t i, bool nested) {
  int depth = 0;
  for (std::size_t j = i; j + 1 < s.size(); ++j) {
    if (s[j] == '/' && s[j + 1] == '*' && (nested || depth == 0)) {
      ++depth;
      ++j;
    } else if (s[j] == '*' && s[j + 1] == '/') {
      ++j;
      if (--depth == 0) return j + 1;
    }
  }
  return s.size();
}

// Oracle's q'X...X' at the apostrophe i: the end of the literal, or 0
// when the apostrophe opens no such literal.
std::size_t QQuoteEnd(std::string_view s, std::size_t i) {
  // The scan has already passed the prefix as code when it meets the apostrophe, so the prefix is
  // looked for backwards.
  if (i == 0 || (s[i - 1] != 'q' && s[i - 1] != 'Q')) return 0;
  std::size_t start = i - 1;
  if (start > 0 && (s[start - 1] == 'n' || s[start - 1] == 'N')) --start;
  if (start > 0 && IsWordChar(s[start - 1])) return 0;
  if (i + 1 >= s.size() || std::isspace(static_cast<unsigned char>(s[i + 1]))) return 0;
  char close = s[i + 1];
  if (close == '[') close = ']';
  if (close == '{') close = '}';
  if (close == '<') close = '>';
  if (close == '(') close = ')';
  // An apostrophe alone does not close: in q'[it's]' only the "]'" at 7 does, giving 9.
  for (std::size_t j = i + 2; j + 1 < s.size(); ++j) {
    if (s[j] == close && s[j + 1] == '\'') return j + 2;
  }
  return s.size();
}

// The end of the literal that starts at i, or i when none does.
std::size_t LiteralEnd(std::string_view s, std::size_t i, const TextDialect& dialect) {
  const char c = s[i];
  const char next = i + 1 < s.size() ? s[i + 1] : '\0';
  if (c == '\'') {
    if (dialect.q_quotes) {
      if (const std::size_t end = QQuoteEnd(s, i)) return end;
    }
    return QuotedEnd(s, i, '\'');
  }
  if (c == '"') return QuotedEnd(s, i, '"');
  if (c == '[' && dialect.bracket_names) return QuotedEnd(s, i, ']');
  if (c == '-' && next == '-') {
    // The line break stays outside the comment and begins the next code piece.
    const std::size_t end = s.find('\n', i);
    return end == std::string_view::npos ? s.size() : end;
  }
  if (c == '/' && next == '*') return BlockCommentEnd(s, i, dialect.nested_comments);
  return i;
}

// A double-quoted name whose quotes can go.
bool IsRemovableQuote(std::string_view piece) {
  return piece.size() > 2 && piece.front() == '"' && piece.back() == '"' &&
         IsPlainName(piece.substr(1, piece.size() - 2));
}

}  // namespace

bool IsPlainName(std::string_view name) {
  if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) return false;
  for (char c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  }
  return true;
}

std::string CollapseBlanks(std::string_view sql) {
  std::string out;
  for (char c : sql) {
    if (!std::isspace(static_cast<unsigned char>(c))) {
      out += c;
    } else if (!out.empty() && out.back() != ' ') {
      out += ' ';
    }
  }
  // Blanks are written only after other text, so at most one is left at the end.
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::string TextLiteral(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') out += c;
    out += c;
  }
  return out + "'";
}

std::optional<std::int64_t> LimitNumber(std::string_view digits) {
  std::int64_t n = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  // Trailing characters are refused as well as overflow: "12a" gives none, not 12.
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return n;
}

std::vector<TextPiece> SplitText(std::string_view sql, const TextDialect& dialect) {
  std::vector<TextPiece> out;
  std::size_t code = 0;
  // Both paths move i forward, since a literal found ends behind its start.
  for (std::size_t i = 0; i < sql.size();) {
    const std::size_t end = LiteralEnd(sql, i, dialect);
    if (end == i) {
      ++i;
      continue;
    }
    if (i > code) out.push_back({sql.substr(code, i - code), false});
    out.push_back({sql.substr(i, end - i), true});
    code = i = end;
  }
  if (code < sql.size()) out.push_back({sql.substr(code), false});
  return out;
}

std::string NumberAndUnquote(std::string_view sql, const TextDialect& dialect) {
  std::string out;
  out.reserve(sql.size() + 16);
  int number = 0;
  for (const TextPiece& piece : SplitText(sql, dialect)) {
    // Tested before the literal flag, because a quoted name is itself a literal piece.
    if (IsRemovableQuote(piece.text)) {
      out.append(piece.text.substr(1, piece.text.size() - 2));
    } else if (piece.literal) {
      out.append(piece.text);
    } else {
      for (char c : piece.text) {
        if (c != '?') {
          out += c;
          continue;
        }
        out.append(dialect.placeholder);
        out += std::to_string(++number);
      }
    }
  }
  return out;
}

}  // namespace mssql
