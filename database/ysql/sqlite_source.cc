#include "database/ysql/sqlite_source.h"

#include "internal/rt/format.h"
#include "internal/utils/text.h"

namespace ysql {

namespace {

bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == '.' || c == '~';
}

bool IsNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9'); }

// One plain value of a pragma: a name, a number with an optional sign,
// or a single-quoted text without quotes inside.
bool IsPlainValue(std::string_view v) {
  if (v.empty()) return false;
  if (v.size() >= 2 && v.front() == '\'' && v.back() == '\'') {
    // The part between the outer quotes may hold no quote at all, so 'UTF-8' passes while a
    // doubled quote, as in 'a'', is refused.
    return v.substr(1, v.size() - 2).find('\'') == std::string_view::npos;
  }
  if (v.front() == '-' || v.front() == '+') v.remove_prefix(1);
  if (v.empty()) return false;
  for (char c : v) {
    if (!IsNameChar(c)) return false;
  }
  return true;
}

// "name(value)" or "schema.name(value)". The text is run as SQL, so
// nothing else gets through.
bool IsPlainPragma(std::string_view p) {
  const std::size_t open = p.find('(');
  // Finding the parenthesis means the text is not empty, so back() may be called. The closing one
  // at the end keeps the length of value from wrapping: "x()" gives 3 - 1 - 2 = 0.
  if (open == std::string_view::npos || p.back() != ')') return false;
  const std::string_view name = p.substr(0, open);
  const std::string_view value = p.substr(open + 1, p.size() - open - 2);
  // start is set where a part of the name must begin, at the front and after each dot. An empty
  // name or one ending in a dot leaves it set and is refused below.
  bool start = true;
  for (char c : name) {
    if (c == '.' && !start) {
      start = true;
      continue;
    }
    if (start ? !IsNameStart(c) : !IsNameChar(c)) return false;
    start = false;
  }
  return !start && IsPlainValue(value);
}

rt::error SourceError(std::string_view what, std::string_view text) {
  return rt::NewError(rt::Sprintf("sqlite: %s %q in source", std::string(what), std::string(text)));
}

}  // namespace

std::string QueryEscape(std::string_view s) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(s.size());
  for (unsigned char c : s) {
    if (IsUnreserved(c)) {
      out.push_back(static_cast<char>(c));
    } else if (c == ' ') {
      out.push_back('+');
    } else {
      out.push_back('%');
      // For "(" the byte is 0x28, so the digits are 2 and 8.
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

rt::Result<std::string> QueryUnescape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '+') {
      out.push_back(' ');
    } else if (c == '%') {
      if (i + 2 >= s.size()) {
        return {{}, rt::NewError(rt::Sprintf("invalid URL escape %q", std::string(s.substr(i))))};
      }
      const int h = utils::HexDigitValue(s[i + 1]);
      const int l = utils::HexDigitValue(s[i + 2]);
      if (h < 0 || l < 0) {
        return {{}, rt::NewError(rt::Sprintf("invalid URL escape %q", std::string(s.substr(i, 3))))};
      }
      out.push_back(static_cast<char>(h * 16 + l));
      i += 2;
    } else {
      out.push_back(c);
    }
  }
  return {std::move(out), nullptr};
}

std::string SqliteSource::String() const {
  std::string out = path;
  char sep = path.find('?') == std::string::npos ? '?' : '&';
  for (const std::string& p : pragmas) {
    out.push_back(sep);
    out += "_pragma=";
    out += QueryEscape(p);
    sep = '&';
  }
  return out;
}

rt::Result<std::vector<QueryPair>> ParseQuery(std::string_view query) {
  std::vector<QueryPair> pairs;
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (pair.empty()) continue;
    const std::size_t eq = pair.find('=');
    auto [key, kerr] = QueryUnescape(pair.substr(0, eq));
    if (kerr) return {{}, kerr};
    auto [value, verr] = QueryUnescape(eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1));
    if (verr) return {{}, verr};
    // The text is a view into the caller's query and is good only while that lives.
    pairs.push_back(QueryPair{std::move(key), std::move(value), pair});
  }
  return {std::move(pairs), nullptr};
}

rt::Result<SqliteSource> ParseSqliteSource(std::string_view source) {
  SqliteSource out;
  const std::size_t q = source.find('?');
  out.path = std::string(source.substr(0, q));
  if (out.path.empty()) return {{}, rt::NewError("sqlite: the source names no database file")};
  out.uri = out.path.starts_with("file:");
  if (q == std::string_view::npos) return {std::move(out), nullptr};
  auto [pairs, perr] = ParseQuery(source.substr(q + 1));
  if (perr) return {{}, perr};
  for (QueryPair& p : pairs) {
    if (p.key != "_pragma") {
      // SQLite's own URI parameters stay with the URI.
      if (!out.uri) return {{}, SourceError("unknown option", p.key)};
      // The first parameter kept gets "?" and later ones "&". The text goes in still escaped,
      // since SQLite decodes its URIs itself.
      out.path += out.path.find('?') == std::string::npos ? '?' : '&';
      out.path += p.text;
      continue;
    }
    if (!IsPlainPragma(p.value)) return {{}, SourceError("refused pragma", p.value)};
    out.pragmas.push_back(std::move(p.value));
  }
  return {std::move(out), nullptr};
}

}  // namespace ysql
