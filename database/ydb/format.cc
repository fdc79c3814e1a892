/*
 * Writes arguments into a statement's text in one pass from left to right. At each position
 * placeholderLength tells whether a placeholder begins there; if so, and an argument is left,
 * appendArgument writes that value, otherwise the text is copied. Only the statement is scanned
 * and not what has been inserted, so a question mark inside an argument is not taken for a
 * placeholder.
 */
#include "database/ydb/format.h"

#include <cstddef>
#include <string>
#include <string_view>

#include "database/ydb/quote.h"
#include "internal/reflection/reflection.h"
#include "internal/rt/type.h"
#include "os/ytime/std_time.h"
#include "text/ystr/ystr.h"
#include "util/yconv/yconv.h"

namespace ydb {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The length of the placeholder at sql[i]: "?", ":v1", "$1" or "@p1"; 0
// when none begins there.
std::size_t placeholderLength(std::string_view sql, std::size_t i) {
  if (sql[i] == '?') return 1;
  std::size_t start = i;
  // When the sign is the last character, substr at the end of the text gives an empty view and
  // does not throw, so the comparison simply fails.
  if (sql[i] == '$') {
    start = i + 1;
  } else if ((sql[i] == ':' && sql.substr(i + 1, 1) == "v") || (sql[i] == '@' && sql.substr(i + 1, 1) == "p")) {
    start = i + 2;
  } else {
    return 0;
  }
  std::size_t end = start;
  while (end < sql.size() && isDigit(sql[end])) ++end;
  // A sign without digits is no placeholder: "$" alone gives 0, while "$12" gives 3.
  return end == start ? 0 : end - i;
}

void appendQuoted(std::string& out, const std::string& text) {
  out += '\'';
  out += ystr::QuoteMeta(text, "'");
  out += '\'';
}

void appendArgument(std::string& out, const rt::Any& arg) {
  if (arg.IsNil()) {
    out += "null";
    return;
  }
  const rt::Type* t = arg.type();
  // Raw and time are picked out by exact type before the kinds are looked at, so raw text goes in
  // unquoted and a time gets its fixed layout.
  if (t == rt::TypeOf<Raw>()) {
    out += arg.Get<Raw>().v;
    return;
  }
  if (t == rt::TypeOf<ytime::StdTime>()) {
    out += '\'';
    arg.Get<ytime::StdTime>().AppendFormat(out, "2006-01-02 15:04:05");
    out += '\'';
    return;
  }
  rt::Kind kind = arg.kind();
  // A pointer is treated as what it points to, so a pointer to a string is quoted like the string.
  if (kind == rt::Kind::Ptr) kind = reflection::OriginValueAndKind(arg).OriginKind;
  switch (kind) {
    case rt::Kind::Slice:
    case rt::Kind::Array:
    case rt::Kind::Map:
    case rt::Kind::String:
    case rt::Kind::Struct:
      appendQuoted(out, yconv::String(arg));
      return;
    default:
      out += yconv::String(arg);
  }
}

}  // namespace

std::string FormatSqlWithArgs(std::string_view sql, const rt::AnyList& args) {
  std::string out;
  out.reserve(sql.size() + 8 * args.Len());
  std::size_t next = 0;
  std::size_t i = 0;
  while (i < sql.size()) {
    const std::size_t len = placeholderLength(sql, i);
    if (len == 0 || next >= args.Len()) {
      out.append(sql.substr(i, len == 0 ? 1 : len));
      i += len == 0 ? 1 : len;
      continue;
    }
    appendArgument(out, args[next++]);
    i += len;
  }
  return out;
}

}  // namespace ydb
