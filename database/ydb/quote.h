// Quoting of identifiers with the dialect's quote characters, and the SQL
// text type that is written into statements as it is.
//
//   ydb::doQuoteWord("name", "`", "`");                      // `name`
//   ydb::doQuoteString("id, u.age AS a", "`", "`");          // `id`,`u`.`age` AS a
//   ydb::doQuoteTableName("db.user u", "t_", "`", "`");      // `db`.`t_user` u
//   db->GetCore()->QuoteWord("name");                       // with the driver's quotes
//   rt::Any(ydb::Raw("NOW()"));                             // written in, never bound
#pragma once

#include <string>
#include <string_view>

#include "database/ydb/config.h"
#include "internal/rt/scalar.h"
#include "internal/rt/slice.h"
#include "internal/rt/typeof.h"

namespace ydb {

// A text of SQL written into a statement where an argument would go.
struct Raw : rt::Named<std::string> {
  YX_NAMED_TYPE("Raw", kPkgPath);
};

// ^[a-zA-Z0-9\-_]+$: a word that may be quoted.
bool matchQuoteWordReg(std::string_view word);
// ^[\w\.\-]+$: a plain field or table name, dots allowed.
bool matchRegularFieldNameRegPattern(std::string_view name);
// "orm", then the conversions' own tag priority.
const rt::Strings& structTagPriority();

// The word between the quotes when it is a plain word holding none of
// them; else the word unchanged.
std::string doQuoteWord(std::string_view word, std::string_view left, std::string_view right);
// A comma-separated list of column or table expressions: in each item the
// first word is quoted around its dots, the rest of the item stays.
std::string doQuoteString(std::string_view s, std::string_view left, std::string_view right);
// A comma-separated list of tables with optional schema and alias: each
// table name gets the prefix unless it already begins with it, then is
// quoted.
std::string doQuoteTableName(std::string_view table, std::string_view prefix, std::string_view left,
                             std::string_view right);

}  // namespace ydb
