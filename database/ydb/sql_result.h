// The result of a write: the last statement's result of the SQL layer and
// the rows affected summed over every statement the write ran.
//
//   ydb::SqlResult r{.Result = res, .Affected = 0};
//   auto [n, err] = r.RowsAffected();     // Affected when positive, else res's
//   std::int64_t id = r.MustGetInsertId(); // raises on an error
#pragma once

#include <cstdint>
#include <optional>

#include "database/ysql/result.h"
#include "internal/rt/error.h"

namespace ydb {

struct SqlResult {
  // Absent where no statement ran (dry run).
  std::optional<ysql::Result> Result;
  std::int64_t Affected = 0;

  rt::Result<std::int64_t> RowsAffected() const;
  rt::Result<std::int64_t> LastInsertId() const;
  // Raise the read's error wrapped with "sql.Result.RowsAffected failed"
  // ("sql.Result.LastInsertId failed").
  std::int64_t MustGetAffected() const;
  std::int64_t MustGetInsertId() const;
};

}  // namespace ydb
