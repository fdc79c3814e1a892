// The result of a write statement.
#pragma once

#include <cstdint>

#include "database/ysql/driver.h"

namespace ysql {

class Result {
 public:
  Result() = default;
  explicit Result(ExecResult r) : r_(std::move(r)) {}
  // The rows the statement changed, or why the adapter cannot tell.
  rt::Result<std::int64_t> RowsAffected() const { return r_.rows_affected; }
  // The id of the row the statement inserted, or why the adapter cannot
  // tell (an adapter without insert ids says so here).
  rt::Result<std::int64_t> LastInsertId() const { return r_.last_insert_id; }

 private:
  ExecResult r_;
};

}  // namespace ysql
