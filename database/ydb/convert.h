// Values between the program and the database: the update value that adds
// to a column, and the local value of a column's kind.
//
//   ydb::Counter views{};                               // SET views=views-3
//   views.Field = "views"; views.Value = -3;
//   ydb::ConvertLocalValue("int64-bytes", rt::Bytes{1});  // std::int64_t 1
//   auto [data, err] = db->ConvertDataForRecord(ctx, user);  // column -> database form
#pragma once

#include <string>
#include <string_view>

#include "database/ydb/config.h"
#include "internal/rt/any.h"

namespace ydb {

// An update value that adds Value to the current value of column Field
// (a negative Value subtracts).
struct Counter {
  YX_RECORD(Counter, kPkgPath);
  YX_FIELD(Field, "", std::string);
  YX_FIELD(Value, "", double);
};

// The local value of a value read from the database for the kind (one of
// the texts of LocalTypeForField); a kind it does not know gives the text.
rt::Any ConvertLocalValue(std::string_view kind, const rt::Any& value);

}  // namespace ydb
