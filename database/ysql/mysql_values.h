// Values between the MySQL adapter and libmariadb: the description of a
// result column, column values from the text and the binary protocol (one
// outcome for both), and statement arguments as parameter bindings.
//
//   ysql::ColumnInfo c = ysql::MysqlColumn(*field, source);  // "BIGINT UNSIGNED", uint64
//   ysql::Value v = ysql::MysqlTextValue(*field, "42", 2, source);
//   ysql::MysqlParams params(args, source);  // params.Binds() for mysql_stmt_bind_param
#pragma once

#include <mysql.h>

#include <vector>

#include "database/ysql/driver.h"
#include "database/ysql/mysql_source.h"

namespace ysql {

// Date, time stamp and date-time columns: read as time points with parseTime.
bool MysqlIsDateType(enum_field_types type);

// The column's name, its type name ("INT", "BIGINT UNSIGNED", "DECIMAL",
// "DATETIME", "VARCHAR", "BLOB") and scan type (int8 ... uint64 by width
// and sign, float32, float64, text, bytes, or a time point with parseTime).
ColumnInfo MysqlColumn(const MYSQL_FIELD& field, const MysqlSource& source);

// A non-null value in the text protocol's form.
Value MysqlTextValue(const MYSQL_FIELD& field, const char* data, unsigned long length, const MysqlSource& source);

// A date or time value of the binary protocol: the text the text protocol
// sends for it, or with parseTime (dates) the time point in loc.
Value MysqlTimeValue(const MYSQL_FIELD& field, const MYSQL_TIME& t, const MysqlSource& source);

// The bindings of a statement's arguments; they point into args, which
// must outlive them. Times are sent as wall clocks in the source's loc.
class MysqlParams {
 public:
  MysqlParams(const Values& args, const MysqlSource& source);
  MYSQL_BIND* Binds() { return binds_.empty() ? nullptr : binds_.data(); }

 private:
  struct Slot {
    long long integer = 0;
    double real = 0;
    signed char flag = 0;
    MYSQL_TIME time{};
  };
  std::vector<MYSQL_BIND> binds_;
  std::vector<Slot> slots_;
};

}  // namespace ysql
