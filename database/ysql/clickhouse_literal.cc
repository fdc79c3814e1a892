#include "database/ysql/clickhouse_literal.h"

#include <cmath>
#include <charconv>

#include "internal/rt/format.h"

namespace ysql {

namespace {

constexpr char kHex[] = "0123456789abcdef";

std::string UuidText(const Uuid& u) {
  std::string out;
  for (std::size_t i = 0; i < u.Bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += kHex[u.Bytes[i] >> 4];
    out += kHex[u.Bytes[i] & 0xF];
  }
  return out;
}

std::string DoubleText(double d) {
  if (std::isnan(d)) return "nan";
  if (std::isinf(d)) return d < 0 ? "-inf" : "inf";
  // The shortest text that reads back as the same double.
  char buf[32];
  const auto end = std::to_chars(buf, buf + sizeof buf, d).ptr;
  return std::string(buf, end);
}

struct LiteralOf {
  std::string operator()(Null) const { return "NULL"; }
  std::string operator()(bool b) const { return b ? "1" : "0"; }
  std::string operator()(std::int64_t i) const { return std::to_string(i); }
  std::string operator()(std::uint64_t u) const { return std::to_string(u); }
  std::string operator()(double d) const { return DoubleText(d); }
  std::string operator()(const std::string& s) const { return ClickhouseQuote(s); }
  std::string operator()(const rt::Bytes& b) const { return ClickhouseQuote(rt::View(b)); }
  std::string operator()(const ytime::StdTime& t) const {
    // The zero time is the server's zero date, as results give it back.
    if (t.IsZero()) return "'0000-00-00 00:00:00'";
    return ClickhouseQuote(t.UTC().Format("2006-01-02 15:04:05"));
  }
  std::string operator()(const Decimal& d) const { return ClickhouseQuote(d.Text); }
  std::string operator()(const Uuid& u) const { return ClickhouseQuote(UuidText(u)); }
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The end of the quoted part that starts at i with quote: a backslash
// takes the next character, a doubled quote stays inside.
std::size_t QuotedEnd(std::string_view sql, std::size_t i, char quote) {
  for (++i; i < sql.size(); ++i) {
    if (sql[i] == '\\') {
      ++i;
    } else if (sql[i] == quote) {
      if (i + 1 < sql.size() && sql[i + 1] == quote) {
        ++i;
      } else {
        return i + 1;
      }
    }
  }
  return sql.size();
}

// The end of a comment starting at i, or i when none starts there.
std::size_t CommentEnd(std::string_view sql, std::size_t i) {
  if (sql.compare(i, 2, "--") == 0) {
    const std::size_t nl = sql.find('\n', i);
    return nl == std::string_view::npos ? sql.size() : nl;
  }
  if (sql.compare(i, 2, "/*") == 0) {
    const std::size_t end = sql.find("*/", i + 2);
    return end == std::string_view::npos ? sql.size() : end + 2;
  }
  return i;
}

}  // namespace

std::size_t ClickhouseSkipQuoted(std::string_view sql, std::size_t i) {
  const char c = sql[i];
  if (c == '\'' || c == '"' || c == '`') return QuotedEnd(sql, i, c);
  if (c == '-' || c == '/') return CommentEnd(sql, i);
  return i;
}

void AppendClickhouseEscaped(std::string& out, std::string_view s) {
  for (char c : s) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\'': out += "\\'"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\0': out += "\\0"; break;
      default: out += c;
    }
  }
}

std::string ClickhouseQuote(std::string_view s) {
  std::string out = "'";
  AppendClickhouseEscaped(out, s);
  out += '\'';
  return out;
}

std::string ClickhouseLiteral(const Value& v) { return std::visit(LiteralOf{}, v); }

rt::Result<std::string> ClickhouseBind(std::string_view sql, const Values& args) {
  std::string out;
  out.reserve(sql.size() + args.size() * 8);
  std::vector<bool> used(args.size(), false);
  std::size_t next = 0;
  std::size_t i = 0;
  while (i < sql.size()) {
    const char c = sql[i];
    if (const std::size_t end = ClickhouseSkipQuoted(sql, i); end != i) {
      out.append(sql.substr(i, end - i));
      i = end;
      continue;
    }
    if (c == '?') {
      if (next >= args.size()) {
        return {{}, rt::NewError(rt::Sprintf("clickhouse: placeholder %d has no argument (%d given)",
                                             rt::Int(next + 1), rt::Int(args.size())))};
      }
      used[next] = true;
      out += ClickhouseLiteral(args[next++]);
      ++i;
      continue;
    }
    if (c == '$' && i + 1 < sql.size() && IsDigit(sql[i + 1])) {
      std::size_t j = i + 1;
      std::size_t n = 0;
      // Digits past the count of arguments cannot make a usable number.
      while (j < sql.size() && IsDigit(sql[j]) && n <= args.size()) {
        n = n * 10 + static_cast<std::size_t>(sql[j++] - '0');
      }
      while (j < sql.size() && IsDigit(sql[j])) ++j;
      if (n == 0 || n > args.size()) {
        return {{}, rt::NewError(rt::Sprintf("clickhouse: placeholder %s has no argument (%d given)",
                                             std::string(sql.substr(i, j - i)), rt::Int(args.size())))};
      }
      used[n - 1] = true;
      out += ClickhouseLiteral(args[n - 1]);
      i = j;
      continue;
    }
    out += c;
    ++i;
  }
  for (std::size_t k = 0; k < used.size(); ++k) {
    if (!used[k]) {
      return {{}, rt::NewError(rt::Sprintf("clickhouse: argument %d is taken by no placeholder", rt::Int(k + 1)))};
    }
  }
  return {std::move(out), nullptr};
}

}  // namespace ysql
