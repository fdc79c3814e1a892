/*
 * Reads libpq-style "key=value" text into ordered pairs and writes such pairs back. The parser and
 * PgSourceValue must agree on blanks, quotes and backslashes, since a written source has to read
 * back as the same pairs. Errors give a byte offset, counted from 0, and none of the source's
 * text, which may hold a password.
 */
#include "database/ysql/pg_source.h"

#include "internal/rt/format.h"

namespace ysql {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

rt::error SourceError(std::string_view what, std::size_t at) {
  return rt::NewError(rt::Sprintf("postgres: source: %s at offset %d", std::string(what), rt::Int(at)));
}

}  // namespace

std::string PgSource::Get(std::string_view key) const {
  // Searches from the back, so the last of several equal keys is found first.
  for (auto it = pairs.rbegin(); it != pairs.rend(); ++it) {
    if (it->first == key) return it->second;
  }
  return {};
}

std::string PgSource::String() const {
  std::string out;
  for (const auto& [key, value] : pairs) {
    if (!out.empty()) out += ' ';
    out += key;
    out += '=';
    out += PgSourceValue(value);
  }
  return out;
}

std::string PgSourceValue(std::string_view value) {
  // An empty value needs its quotes: the parser skips blanks after "=", so "password= dbname=d"
  // would read as the password "dbname=d".
  bool plain = !value.empty();
  for (char c : value) {
    if (IsBlank(c) || c == '\'' || c == '\\') plain = false;
  }
  if (plain) return std::string(value);
  std::string out = "'";
  for (char c : value) {
    if (c == '\'' || c == '\\') out += '\\';
    out += c;
  }
  out += '\'';
  return out;
}

rt::Result<PgSource> ParsePgSource(std::string_view s) {
  PgSource source;
  std::size_t i = 0;
  const auto skip_blanks = [&] {
    while (i < s.size() && IsBlank(s[i])) ++i;
  };
  for (skip_blanks(); i < s.size(); skip_blanks()) {
    const std::size_t key_start = i;
    while (i < s.size() && s[i] != '=' && !IsBlank(s[i])) ++i;
    std::string key(s.substr(key_start, i - key_start));
    skip_blanks();
    if (i >= s.size() || s[i] != '=') return {{}, SourceError("missing \"=\" after a key", i)};
    if (key.empty()) return {{}, SourceError("empty key", key_start)};
    ++i;
    skip_blanks();
    std::string value;
    const bool quoted = i < s.size() && s[i] == '\'';
    if (quoted) ++i;
    const std::size_t value_start = i;
    // An unquoted value may end with the text; a quoted one counts as closed only once its second
    // apostrophe is seen.
    bool closed = !quoted;
    while (i < s.size()) {
      const char c = s[i];
      if (quoted && c == '\'') {
        ++i;
        closed = true;
        break;
      }
      if (!quoted && IsBlank(c)) break;
      // Takes the next character literally, even a blank or an apostrophe. With nothing after it,
      // the backslash is dropped, and a quoted value is then still open.
      if (c == '\\') {
        if (++i >= s.size()) break;
      }
      value += s[i++];
    }
    if (!closed) return {{}, SourceError("unterminated quoted value", value_start - 1)};
    source.pairs.emplace_back(std::move(key), std::move(value));
  }
  return {std::move(source), nullptr};
}

}  // namespace ysql
