// The rows of a query and the single-row form.
//
//   auto [rows, err] = pool->QueryContext(ctx, "SELECT id, name FROM t", {});
//   while (rows->Next()) Use(rows->Current());  // one ysql::Value per column
//   if (rt::error e = rows->Err()) ...
//   rows->Close();
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "database/ysql/driver.h"
#include "database/ysql/watchdog.h"
#include "internal/rt/context.h"
#include "internal/rt/ptr.h"
#include "internal/rt/slice.h"

namespace ysql {

namespace detail {
class Lease;
}

// One result column: its name, the database's type name, and the program
// type its values scan into.
class ColumnType {
 public:
  explicit ColumnType(ColumnInfo info) : info_(std::move(info)) {}
  const std::string& Name() const { return info_.name; }
  // As the adapter reports it; empty when the database has none.
  const std::string& DatabaseTypeName() const { return info_.database_type; }
  // The descriptor of the scan type: its Kind and its name ("int64",
  // "float64", "string", "[]uint8").
  const rt::Type* ScanType() const { return info_.scan_type; }
  // Whether the column may be null, and whether the adapter knows.
  std::pair<bool, bool> Nullable() const { return {info_.nullable, info_.nullable_known}; }

 private:
  ColumnInfo info_;
};

// Rows hold their connection until closed or destroyed, and the context of
// the call that made them: when it ends while the rows are read, reading
// stops with its error.
class Rows {
 public:
  Rows(rt::Context ctx, std::shared_ptr<detail::Lease> lease, Watch watch, std::unique_ptr<DriverRows> rows);
  Rows(const Rows&) = delete;
  Rows& operator=(const Rows&) = delete;
  ~Rows();

  // Moves to the next row: false at the end or on an error (Err tells),
  // and the rows are closed then.
  bool Next();
  // The values of the current row, one per column.
  const Values& Current() const { return row_; }
  rt::Result<rt::Strings> Columns() const;
  rt::Result<std::vector<ColumnType>> ColumnTypes() const;
  rt::error Err() const { return err_; }
  rt::error Close();
  // Runs release once the rows are closed (at once when they are): a
  // deadline made for the rows lives as long as they are read.
  void ReleaseOnClose(rt::CancelFunc release);

 private:
  rt::Context ctx_;
  std::shared_ptr<detail::Lease> lease_;
  Watch watch_;
  std::unique_ptr<DriverRows> rows_;
  Values row_;
  rt::error err_;
  rt::CancelFunc release_;
  bool closed_ = false;
};

// The first row of a query, read by Scan; the query's error waits there too.
class Row {
 public:
  Row(rt::Ptr<Rows> rows, rt::error err) : rows_(std::move(rows)), err_(std::move(err)) {}
  // The row's values into dest: the query's error, ErrNoRows() when there
  // is no row, or the error met reading it.
  rt::error Scan(Values& dest);
  // The query's error, without reading.
  rt::error Err() const { return err_; }
  // Runs release once the row's rows are closed (at once without rows).
  void ReleaseOnClose(rt::CancelFunc release);

 private:
  rt::Ptr<Rows> rows_;
  rt::error err_;
};

}  // namespace ysql
