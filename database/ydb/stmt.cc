/*
 * Runs a prepared statement through the database object's commit step. Each context form picks a
 * commit type, and Commit bundles it with the statement, its link and its text. Exec then reads
 * the output's Result, the query forms its RawResult. The forms without a context use the
 * background one.
 */
#include "database/ydb/commit.h"
#include "database/ydb/db.h"
#include "database/ysql/stmt.h"
#include "internal/rt/panic.h"

namespace ydb {

rt::Result<DoCommitOutput> Stmt::Commit(const rt::Context& ctx, std::string_view type, const rt::AnyList& args) {
  DoCommitInput in;
  in.Stmt = stmt_;
  in.Link = link_;
  in.Sql = sql_;
  in.Args = args;
  in.Type = std::string(type);
  in.IsTransaction = link_->IsTransaction();
  return db_->DoCommit(ctx, std::move(in));
}

rt::Result<SqlResult> Stmt::ExecContext(const rt::Context& ctx, const rt::AnyList& args) {
  auto [out, err] = Commit(ctx, kCommitStmtExec, args);
  return {std::move(out.Result), std::move(err)};
}

rt::Result<rt::Ptr<ysql::Rows>> Stmt::QueryContext(const rt::Context& ctx, const rt::AnyList& args) {
  auto [out, err] = Commit(ctx, kCommitStmtQuery, args);
  if (err) return {nullptr, std::move(err)};
  // RawResult is a variant: when it holds another alternative, the caller gets a null pointer and
  // no error.
  const auto* rows = std::get_if<rt::Ptr<ysql::Rows>>(&out.RawResult);
  return {rows ? *rows : nullptr, nullptr};
}

rt::Ptr<ysql::Row> Stmt::QueryRowContext(const rt::Context& ctx, const rt::AnyList& args) {
  auto [out, err] = Commit(ctx, kCommitStmtQueryRow, args);
  // The return type has no place for an error, so a failed commit is thrown instead.
  if (err) rt::Throw(err);
  const auto* row = std::get_if<rt::Ptr<ysql::Row>>(&out.RawResult);
  return row ? *row : nullptr;
}

rt::Result<SqlResult> Stmt::Exec(const rt::AnyList& args) { return ExecContext(rt::Background(), args); }
rt::Result<rt::Ptr<ysql::Rows>> Stmt::Query(const rt::AnyList& args) { return QueryContext(rt::Background(), args); }
rt::Ptr<ysql::Row> Stmt::QueryRow(const rt::AnyList& args) { return QueryRowContext(rt::Background(), args); }

rt::error Stmt::Close() { return stmt_->Close(); }

}  // namespace ydb
