/*
 * Reads the affected rows and the insert id of a write, giving 0 without an error when no
 * statement ran.
 */
#include "database/ydb/sql_result.h"

#include "errors/yerror/yerror.h"
#include "internal/rt/panic.h"

namespace ydb {

rt::Result<std::int64_t> SqlResult::RowsAffected() const {
  // The sum wins over the last statement's own count: after three statements of 2 rows each,
  // Affected is 6 and Result alone would say 2.
  if (Affected > 0) return {Affected, nullptr};
  if (!Result) return {0, nullptr};
  return Result->RowsAffected();
}

rt::Result<std::int64_t> SqlResult::LastInsertId() const {
  if (!Result) return {0, nullptr};
  return Result->LastInsertId();
}

std::int64_t SqlResult::MustGetAffected() const {
  auto [n, err] = RowsAffected();
  if (err) rt::Throw(yerror::Wrap(err, "sql.Result.RowsAffected failed"));
  return n;
}

std::int64_t SqlResult::MustGetInsertId() const {
  auto [id, err] = LastInsertId();
  if (err) rt::Throw(yerror::Wrap(err, "sql.Result.LastInsertId failed"));
  return id;
}

}  // namespace ydb
