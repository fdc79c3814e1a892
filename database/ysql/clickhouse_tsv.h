// Results of the ClickHouse adapter: the TabSeparatedWithNamesAndTypes
// body the server sends, decoded into columns and rows of values.
//
//   auto [t, err] = ysql::DecodeClickhouseTsv("id\tname\nUInt32\tNullable(String)\n1\ta\\tb\n2\t\\N\n");
//   t.columns[1].database_type;  // "Nullable(String)", nullable
//   t.rows[0][1];                // std::string("a\tb")
//   t.rows[1][1];                // Null
//
// Values by the column's type (Nullable and LowCardinality looked through):
// Int8 ... Int64 and UInt8 ... UInt32 as int64, UInt64 as uint64, Float32
// and Float64 as double, Decimal(p, s) as Decimal, UUID as Uuid, Date and
// DateTime as time points in UTC (the zero date as the zero time), Nothing
// as null, and any other type (String, FixedString, Enum, Array, Tuple)
// as its unescaped text. "\N" is null in every column.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "database/ysql/driver.h"

namespace ysql {

struct ClickhouseTable {
  std::vector<ColumnInfo> columns;
  std::vector<Values> rows;
};

// Reads a whole body; an empty body is a result without columns. A body
// cut short, a row with another count of fields or a value its type does
// not read is an error naming the row and column.
rt::Result<ClickhouseTable> DecodeClickhouseTsv(std::string_view body);

// One field of TabSeparated text unescaped; false on an escape cut short.
bool UnescapeClickhouseTsv(std::string_view field, std::string& out);

// The value of a non-null field's unescaped text for the column's type;
// false when the text is no value of the type.
bool DecodeClickhouseValue(std::string_view type, std::string text, Value& out);

}  // namespace ysql
