// The expansion of statement arguments before a statement is sent.
//
//   auto [sql, args] = ydb::handleArguments("id IN(?) AND x=?", {rt::Slice<rt::Int>{1, 2}, 5});
//   // "id IN(?,?) AND x=?" with 1, 2, 5
//   ydb::handleArguments("a=1 OR id IN(?)", {rt::Slice<rt::Int>{}});
//   // "a=1 OR 0=1" with no arguments
#pragma once

#include <string>
#include <string_view>

#include "internal/rt/any.h"

namespace ydb {

struct HandledArguments {
  std::string sql;
  rt::AnyList args;
};

// Lists become one argument per element with their placeholder widened to
// as many; byte sequences stay whole. An empty list turns the term that
// holds its placeholder ("col IN(?)") into "0=1" ("1=1" for NOT IN), or,
// when its placeholder stands in no such term, the statement into a false
// one. Framework times become the time they hold, records with String
// their text.
HandledArguments handleArguments(std::string_view sql, const rt::AnyList& args);

}  // namespace ydb
