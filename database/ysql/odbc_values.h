// Values across the ODBC interface: arguments bound by position (a null as
// SQL_NULL_DATA; times as their UTC wall clock) and result columns described
// with their SQL_DESC_TYPE_NAME and read into the connection layer's values.
#pragma once

#include <sql.h>

#include <vector>

#include "database/ysql/driver.h"

namespace ysql::odbc {

// The buffers of one execution's arguments, kept until it ends.
class BoundArgs {
 public:
  // Binds args to the statement's parameters 1, 2, ...; bound is how many
  // the statement's last run bound, and becomes args' count. A failed bind
  // gives the call's return code (the diagnostics are on stmt).
  SQLRETURN Bind(SQLHSTMT stmt, std::size_t& bound, const Values& args);

 private:
  struct Slot {
    std::int64_t integer = 0;
    std::uint64_t unsigned_integer = 0;
    double real = 0;
    unsigned char flag = 0;
    SQL_TIMESTAMP_STRUCT time{};
    std::string text;
    SQLLEN indicator = 0;
  };
  std::vector<Slot> slots_;
};

// The columns of the statement's result with their SQL types; a failed
// call gives its return code (the diagnostics are on stmt).
SQLRETURN DescribeColumns(SQLHSTMT stmt, std::vector<ColumnInfo>& columns, std::vector<SQLSMALLINT>& sql_types);

// The value of column (from 1) of the current row; a failed read gives its
// return code (the diagnostics are on stmt).
SQLRETURN ReadColumn(SQLHSTMT stmt, SQLUSMALLINT column, SQLSMALLINT sql_type, Value& out);

}  // namespace ysql::odbc
