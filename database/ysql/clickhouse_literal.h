// Statement arguments of the ClickHouse adapter, written into the text as
// ClickHouse literals on the client, since the server takes no parameters
// over HTTP.
//
//   ysql::ClickhouseLiteral(std::string("it's"));  // 'it\'s'
//   auto [sql, err] = ysql::ClickhouseBind("SELECT * FROM t WHERE a=$1 AND b=?", {std::int64_t(1), std::string("x")});
//   // SELECT * FROM t WHERE a=1 AND b='x'
//
// Texts and bytes are quoted with a backslash before \ and ' and before
// the control characters TabSeparated escapes (tab, newline, carriage
// return, backspace, form feed, NUL), so the inside of a text literal is
// the text as the server writes it in TabSeparated output. Null is NULL,
// booleans 1 and 0, decimals, UUIDs and times quoted texts (times as
// 'YYYY-MM-DD hh:mm:ss' in UTC, the zero time as '0000-00-00 00:00:00').
#pragma once

#include <string>
#include <string_view>

#include "database/ysql/value.h"
#include "internal/rt/error.h"

namespace ysql {

std::string ClickhouseLiteral(const Value& v);
// s between apostrophes with the escapes above.
std::string ClickhouseQuote(std::string_view s);
// s with the escapes above, without the apostrophes.
void AppendClickhouseEscaped(std::string& out, std::string_view s);

// sql with "$n" replaced by the literal of args[n-1] and each "?" by the
// literal of the next argument (from the first), both outside quoted texts,
// quoted names and comments. A "$n" past the arguments, more "?" than
// arguments, or arguments that no placeholder takes are errors.
rt::Result<std::string> ClickhouseBind(std::string_view sql, const Values& args);

// The end of the quoted text, quoted name or comment that starts at i of
// sql (the end of sql when it is open), or i when none starts there.
std::size_t ClickhouseSkipQuoted(std::string_view sql, std::size_t i);

}  // namespace ysql
