// A statement with its arguments written in, for the SQL log, span
// attributes and error texts.
//
//   ydb::FormatSqlWithArgs("SELECT * FROM t WHERE name=? AND id=?", {"O'Hara", 5});
//   // "SELECT * FROM t WHERE name='O\'Hara' AND id=5"
//
// Only apostrophes are escaped: the text is for people to read and must
// never be sent to a database; statements travel with bound arguments.
#pragma once

#include <string>
#include <string_view>

#include "internal/rt/any.h"

namespace ydb {

// Each placeholder ("?", ":v1", "$1", "@p1"), in order of appearance, takes
// the next argument; placeholders beyond the arguments stay.
std::string FormatSqlWithArgs(std::string_view sql, const rt::AnyList& args);

}  // namespace ydb
