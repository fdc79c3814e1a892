#include "database/ydb/args.h"

#include <cstddef>
#include <string>
#include <string_view>

#include "internal/reflection/reflection.h"
#include "internal/rt/type.h"
#include "internal/rt/value.h"
#include "os/ytime/ytime.h"
#include "text/ystr/ystr.h"

namespace ydb {
namespace {

constexpr std::size_t npos = std::string_view::npos;

bool isQuote(char c) { return c == '\'' || c == '"' || c == '`'; }

// Follows the quoted texts and identifiers of a statement, one character
// at a time.
class QuoteTracker {
 public:
  // Whether c stands outside every quote; quote characters do not.
  bool Outside(char c) {
    if (quote_) {
      if (c == quote_) quote_ = 0;
      return false;
    }
    if (isQuote(c)) {
      quote_ = c;
      return false;
    }
    return true;
  }
  bool Inside() const { return quote_ != 0; }

 private:
  char quote_ = 0;
};

// Calls f(position) for every "?" outside quotes until f returns false.
template <class F>
void forEachPlaceholder(std::string_view sql, F&& f) {
  QuoteTracker quotes;
  for (std::size_t i = 0; i < sql.size(); ++i) {
    if (quotes.Outside(sql[i]) && sql[i] == '?' && !f(i)) return;
  }
}

std::size_t countPlaceholders(std::string_view sql) {
  std::size_t n = 0;
  forEachPlaceholder(sql, [&](std::size_t) { return ++n, true; });
  return n;
}

// The position of the n-th placeholder, counted from 1.
std::size_t findPlaceholder(std::string_view sql, std::size_t n) {
  std::size_t found = npos;
  forEachPlaceholder(sql, [&](std::size_t i) {
    if (--n != 0) return true;
    found = i;
    return false;
  });
  return found;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isWordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
}

// Backward scans over sql[0, end): each gives the new end, or npos when
// what it looks for is not there.
std::size_t skipSpacesBack(std::string_view sql, std::size_t end) {
  while (end > 0 && isSpace(sql[end - 1])) --end;
  return end;
}

std::size_t keywordBack(std::string_view sql, std::size_t end, std::string_view word) {
  if (end < word.size()) return npos;
  const std::size_t start = end - word.size();
  for (std::size_t i = 0; i < word.size(); ++i) {
    if ((sql[start + i] | 0x20) != (word[i] | 0x20)) return npos;
  }
  if (start > 0 && isWordChar(sql[start - 1])) return npos;
  return start;
}

// Words that may stand right before a parenthesised operand without being
// a function's name.
bool isKeyword(std::string_view word) {
  for (std::string_view k : {"WHERE", "AND", "OR", "NOT", "ON", "HAVING", "WHEN", "THEN", "ELSE", "SELECT", "SET"}) {
    if (word.size() == k.size() && keywordBack(word, word.size(), k) == 0) return true;
  }
  return false;
}

// The start of the operand that ends at end: a column, possibly qualified
// and quoted, a parenthesised list or a function call.
std::size_t operandBack(std::string_view sql, std::size_t end) {
  std::size_t i = end;
  if (i > 0 && sql[i - 1] == ')') {
    int depth = 0;
    do {
      const char c = sql[--i];
      if (c == '?') return npos;  // the operand's own placeholder stays bound
      if (c == ')') ++depth;
      if (c == '(') --depth;
    } while (depth > 0 && i > 0);
    if (depth != 0) return npos;
    std::size_t name = i;
    while (name > 0 && isWordChar(sql[name - 1])) --name;
    return isKeyword(sql.substr(name, i - name)) ? i : name;
  }
  while (i > 0) {
    const char c = sql[i - 1];
    if (isWordChar(c) || c == '.') {
      --i;
    } else if (isQuote(c)) {
      const std::size_t open = i < 2 ? npos : sql.rfind(c, i - 2);
      if (open == npos) return npos;
      i = open;
    } else {
      break;
    }
  }
  return i == end ? npos : i;
}

// Whether sql[pos] lies outside quoted texts and identifiers, so that a
// term starting there and ending after a placeholder can be replaced
// without changing how the rest is quoted.
bool outsideQuotes(std::string_view sql, std::size_t pos) {
  QuoteTracker quotes;
  for (std::size_t i = 0; i < pos; ++i) quotes.Outside(sql[i]);
  return !quotes.Inside();
}

// Replaces the term "operand [NOT] IN (?)" around the placeholder at q by
// a constant condition; false when the placeholder stands in no such term.
bool falsifyInTerm(std::string& sql, std::size_t q) {
  const std::string_view s = sql;
  std::size_t after = q + 1;
  while (after < s.size() && isSpace(s[after])) ++after;
  if (after >= s.size() || s[after] != ')') return false;
  std::size_t end = skipSpacesBack(s, q);
  if (end == 0 || s[end - 1] != '(') return false;
  end = keywordBack(s, skipSpacesBack(s, end - 1), "IN");
  if (end == npos) return false;
  end = skipSpacesBack(s, end);
  const std::size_t before_not = keywordBack(s, end, "NOT");
  const bool negated = before_not != npos;
  if (negated) end = skipSpacesBack(s, before_not);
  const std::size_t start = operandBack(s, end);
  if (start == npos || !outsideQuotes(s, start)) return false;
  const bool joined = start > 0 && isWordChar(s[start - 1]);
  sql.replace(start, after + 1 - start, std::string(joined ? " " : "") + (negated ? "1=1" : "0=1"));
  return true;
}

// The whole statement made false: everything after its first WHERE
// becomes "0=1", or the text itself without one.
std::string falseStatement(std::string_view sql) {
  const int pos = ystr::PosI(sql, " WHERE ");
  if (pos < 0) return "0=1";
  std::string out(sql.substr(0, static_cast<std::size_t>(pos) + 7));
  out += "0=1";
  return out;
}

void widenPlaceholder(std::string& sql, std::size_t n, std::size_t len) {
  const std::size_t q = findPlaceholder(sql, n);
  if (q == npos) return;
  std::string widened(2 * len - 1, ',');
  for (std::size_t i = 0; i < widened.size(); i += 2) widened[i] = '?';
  sql.replace(q, 1, widened);
}

// A record argument as it is bound.
rt::Any recordArgument(const rt::Any& arg, const rt::Value& origin) {
  const rt::Type* t = origin.type();
  if (t == rt::TypeOf<ytime::StdTime>()) return arg;
  if (t == rt::TypeOf<ytime::Time>()) {
    return rt::Any(static_cast<const ytime::StdTime&>(*static_cast<const ytime::Time*>(origin.addr())));
  }
  if (t->hooks.String) return rt::Any(t->hooks.String(origin.addr()));
  return arg;
}

bool mayNeedHandling(rt::Kind k) {
  return k == rt::Kind::Ptr || k == rt::Kind::Slice || k == rt::Kind::Array || k == rt::Kind::Struct;
}

}  // namespace

HandledArguments handleArguments(std::string_view sql, const rt::AnyList& args) {
  HandledArguments out{std::string(sql), {}};
  if (args.Empty()) return out;
  out.args = rt::AnyList::Make(0, args.Len());
  std::ptrdiff_t inserted = 0;
  for (std::size_t p = 0; p < args.Len(); ++p) {
    const rt::Any& arg = args[p];
    if (!mayNeedHandling(arg.kind())) {
      out.args.Append(arg);
      continue;
    }
    const reflection::OriginValueAndKindOutput o = reflection::OriginValueAndKind(arg);
    if (o.OriginKind == rt::Kind::Struct) {
      out.args.Append(recordArgument(arg, o.OriginValue));
      continue;
    }
    if ((o.OriginKind != rt::Kind::Slice && o.OriginKind != rt::Kind::Array) ||
        o.OriginValue.type() == rt::TypeOf<rt::Bytes>()) {
      out.args.Append(arg);
      continue;
    }
    const std::size_t len = o.OriginValue.Len();
    const std::size_t n = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(p) + inserted + 1);
    if (len == 0) {
      const std::size_t q = findPlaceholder(out.sql, n);
      if (q != npos && falsifyInTerm(out.sql, q)) {
        --inserted;
        continue;
      }
      if (q == npos && countPlaceholders(out.sql) == 0) continue;
      return {falseStatement(out.sql), {}};
    }
    for (std::size_t i = 0; i < len; ++i) out.args.Append(o.OriginValue.Index(i).Interface());
    if (args.Len() == 1 && countPlaceholders(out.sql) == len) continue;
    widenPlaceholder(out.sql, n, len);
    inserted += static_cast<std::ptrdiff_t>(len) - 1;
  }
  return out;
}

}  // namespace ydb
