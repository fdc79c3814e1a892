// What the commit step takes and gives, the record of one executed
// statement, and the prepared statement of a database object.
//
//   ydb::DoCommitInput in{};
//   in.Link = link, in.Sql = "SELECT 1", in.Type = ydb::kCommitQuery;
//   auto [out, err] = db->DoCommit(ctx, std::move(in));   // out.Records: the rows
//
//   auto [stmt, perr] = db->Prepare(ctx, "SELECT name FROM user WHERE id=?");
//   auto [rows, qerr] = stmt->Query({7});
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "database/ydb/link.h"
#include "database/ydb/result.h"
#include "database/ydb/sql_result.h"
#include "database/ysql/result.h"
#include "internal/rt/any.h"
#include "internal/rt/context.h"
#include "internal/rt/error.h"
#include "internal/rt/ptr.h"

namespace ysql {
class Row;
}

namespace ydb {

class Core;
class DB;
class Stmt;
class TX;

// The commit types, also the names of their spans.
inline constexpr std::string_view kCommitBegin = "DB.Begin";
inline constexpr std::string_view kCommitTxCommit = "TX.Commit";
inline constexpr std::string_view kCommitTxRollback = "TX.Rollback";
inline constexpr std::string_view kCommitExec = "DB.ExecContext";
inline constexpr std::string_view kCommitQuery = "DB.QueryContext";
inline constexpr std::string_view kCommitPrepare = "DB.PrepareContext";
inline constexpr std::string_view kCommitStmtExec = "DB.Statement.ExecContext";
inline constexpr std::string_view kCommitStmtQuery = "DB.Statement.QueryContext";
inline constexpr std::string_view kCommitStmtQueryRow = "DB.Statement.QueryRowContext";

struct DoCommitInput {
  // The pool a transaction begins on ("DB.Begin").
  std::shared_ptr<ysql::Pool> Db;
  // The transaction to commit or roll back.
  rt::Ptr<ysql::Tx> Tx;
  // The prepared statement of the statement forms.
  rt::Ptr<ysql::Stmt> Stmt;
  LinkPtr Link;
  std::string Sql;
  rt::AnyList Args;
  std::string Type;
  bool IsTransaction = false;
};

// What the connection layer gave: a write result, rows, a single row, a
// prepared statement or a transaction.
using RawResult = std::variant<std::monostate, ysql::Result, rt::Ptr<ysql::Rows>, rt::Ptr<ysql::Row>,
                               rt::Ptr<ysql::Stmt>, rt::Ptr<ysql::Tx>>;

struct DoCommitOutput {
  // The write result; empty for reads, in dry run and with "IgnoreResult".
  SqlResult Result;
  ydb::Result Records;
  rt::Ptr<ydb::Stmt> Stmt;
  rt::Ptr<TX> Tx;
  ydb::RawResult RawResult;
};

// One executed statement, for the SQL log and the span.
struct Sql {
  std::string Sql;
  std::string Type;
  rt::AnyList Args;
  // The text with the arguments filled in.
  std::string Format;
  rt::error Error;
  // Milliseconds since the Unix epoch.
  std::int64_t Start = 0;
  std::int64_t End = 0;
  std::string Group;
  std::string Schema;
  bool IsTransaction = false;
  std::int64_t RowsAffected = 0;
};

// A statement prepared on one link; every run goes through the commit step
// of the object that prepared it.
class Stmt {
 public:
  Stmt(rt::Ptr<ysql::Stmt> stmt, rt::Ptr<DB> db, LinkPtr link, std::string sql)
      : stmt_(std::move(stmt)), db_(std::move(db)), link_(std::move(link)), sql_(std::move(sql)) {}

  rt::Result<SqlResult> ExecContext(const rt::Context& ctx, const rt::AnyList& args = {});
  // The rows stay under the query deadline until they are closed.
  rt::Result<rt::Ptr<ysql::Rows>> QueryContext(const rt::Context& ctx, const rt::AnyList& args = {});
  // Raises the step's error.
  rt::Ptr<ysql::Row> QueryRowContext(const rt::Context& ctx, const rt::AnyList& args = {});
  rt::Result<SqlResult> Exec(const rt::AnyList& args = {});
  rt::Result<rt::Ptr<ysql::Rows>> Query(const rt::AnyList& args = {});
  rt::Ptr<ysql::Row> QueryRow(const rt::AnyList& args = {});
  rt::error Close();

  const std::string& sql() const { return sql_; }
  const LinkPtr& link() const { return link_; }

 private:
  rt::Result<DoCommitOutput> Commit(const rt::Context& ctx, std::string_view type, const rt::AnyList& args);

  rt::Ptr<ysql::Stmt> stmt_;
  rt::Ptr<DB> db_;
  LinkPtr link_;
  std::string sql_;
};

}  // namespace ydb
