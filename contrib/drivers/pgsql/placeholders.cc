#include "contrib/drivers/pgsql/placeholders.h"

#include <cctype>

namespace pgsql {

namespace {

bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || (c & 0x80) != 0; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The end of the quoted run that starts at i with quote; a doubled quote
// stays inside, and with backslashes (an E'' text) a backslash takes the
// next character.
std::size_t QuotedEnd(std::string_view s, std::size_t i, char quote, bool backslashes) {
  for (++i; i < s.size(); ++i) {
    if (backslashes && s[i] == '\\') {
      ++i;
    } else if (s[i] == quote) {
      if (i + 1 < s.size() && s[i + 1] == quote) {
        ++i;
      } else {
        return i + 1;
      }
    }
  }
  return s.size();
}

// The tag of a dollar quote at i ("$$", "$tag$"), or empty when none starts
// there ("$1" is a parameter).
std::string_view DollarTag(std::string_view s, std::size_t i) {
  std::size_t j = i + 1;
  if (j < s.size() && IsDigit(s[j])) return {};
  while (j < s.size() && IsWordChar(s[j])) ++j;
  if (j < s.size() && s[j] == '$') return s.substr(i, j + 1 - i);
  return {};
}

// The end of the literal that starts at i, or i when none does.
std::size_t LiteralEnd(std::string_view s, std::size_t i) {
  const char c = s[i];
  const char next = i + 1 < s.size() ? s[i + 1] : '\0';
  if (c == '\'') {
    // E'...' takes backslash escapes; the E is the code before it.
    const bool escaped = i > 0 && (s[i - 1] == 'E' || s[i - 1] == 'e') && (i < 2 || !IsWordChar(s[i - 2]));
    return QuotedEnd(s, i, '\'', escaped);
  }
  if (c == '"') return QuotedEnd(s, i, '"', false);
  if (c == '-' && next == '-') {
    const std::size_t end = s.find('\n', i);
    return end == std::string_view::npos ? s.size() : end;
  }
  if (c == '/' && next == '*') {
    int depth = 0;
    for (std::size_t j = i; j + 1 < s.size(); ++j) {
      if (s[j] == '/' && s[j + 1] == '*') {
        ++depth;
        ++j;
      } else if (s[j] == '*' && s[j + 1] == '/') {
        ++j;
        if (--depth == 0) return j + 1;
      }
    }
    return s.size();
  }
  if (c == '$' && (i == 0 || !IsWordChar(s[i - 1]))) {
    const std::string_view tag = DollarTag(s, i);
    if (tag.empty()) return i;
    const std::size_t close = s.find(tag, i + tag.size());
    return close == std::string_view::npos ? s.size() : close + tag.size();
  }
  return i;
}

// Whether the code before a "?" ends with a jsonb cast, with only blanks
// and closing brackets between.
bool AfterJsonbCast(std::string_view before) {
  std::size_t n = before.size();
  while (n > 0 && (std::isspace(static_cast<unsigned char>(before[n - 1])) || before[n - 1] == ')')) --n;
  constexpr std::string_view cast = "::jsonb";
  return n >= cast.size() && before.substr(n - cast.size(), cast.size()) == cast;
}

// The length of " LIMIT a,b" at i with its two numbers, or 0.
std::size_t LimitPair(std::string_view s, std::size_t i, std::string_view& offset, std::string_view& count) {
  constexpr std::string_view word = " LIMIT ";
  if (s.substr(i, word.size()) != word) return 0;
  std::size_t j = i + word.size();
  const std::size_t a = j;
  while (j < s.size() && IsDigit(s[j])) ++j;
  if (j == a || j >= s.size() || s[j] != ',') return 0;
  offset = s.substr(a, j - a);
  ++j;
  while (j < s.size() && std::isspace(static_cast<unsigned char>(s[j]))) ++j;
  const std::size_t b = j;
  while (j < s.size() && IsDigit(s[j])) ++j;
  if (j == b) return 0;
  count = s.substr(b, j - b);
  return j - i;
}

}  // namespace

std::vector<SqlPiece> SplitSql(std::string_view sql) {
  std::vector<SqlPiece> pieces;
  std::size_t code_start = 0;
  for (std::size_t i = 0; i < sql.size();) {
    const std::size_t end = LiteralEnd(sql, i);
    if (end == i) {
      ++i;
      continue;
    }
    if (i > code_start) pieces.push_back({sql.substr(code_start, i - code_start), false});
    pieces.push_back({sql.substr(i, end - i), true});
    i = code_start = end;
  }
  if (code_start < sql.size()) pieces.push_back({sql.substr(code_start), false});
  return pieces;
}

std::string FilterSql(std::string_view sql) {
  std::string out;
  out.reserve(sql.size() + 16);
  int number = 0;
  for (const SqlPiece& piece : SplitSql(sql)) {
    if (piece.literal) {
      out += piece.text;
      continue;
    }
    const std::string_view s = piece.text;
    for (std::size_t i = 0; i < s.size();) {
      std::string_view offset, count;
      if (const std::size_t n = LimitPair(s, i, offset, count)) {
        out += " LIMIT ";
        out += count;
        out += " OFFSET ";
        out += offset;
        i += n;
      } else if (s[i] == '?' && !AfterJsonbCast(out)) {
        out += '$';
        out += std::to_string(++number);
        ++i;
      } else {
        out += s[i++];
      }
    }
  }
  return out;
}

}  // namespace pgsql
