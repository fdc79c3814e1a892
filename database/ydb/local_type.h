// The local kind of a column's database type: the texts the result rows
// and the code generators work with.
//
//   ydb::LocalTypeForField("int(10) unsigned", {});  // "uint"
//   ydb::LocalTypeForField("bit(1)", {});            // "bool"
//   ydb::LocalTypeForField("bit(8)", {});            // "int64-bytes"
#pragma once

#include <string>
#include <string_view>

#include "internal/rt/any.h"

namespace ydb {

// Name and pattern of a type text: "decimal(10,2)" gives "decimal" and
// "10,2"; without parentheses the name is the text up to the first blank.
struct FieldTypeParts {
  std::string name;
  std::string pattern;
};
FieldTypeParts splitFieldType(std::string_view fieldType);

// The kind of the type text; the value decides only for "bit" columns.
// Always one of the kinds the layer knows.
std::string_view LocalTypeForField(std::string_view fieldType, const rt::Any& fieldValue);

}  // namespace ydb
