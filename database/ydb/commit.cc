/*
 * Runs one database operation, chosen by the type string of its input, and turns what the
 * connection layer gives back into records, a write result, a prepared statement or a transaction.
 * Each run opens a span, does the work between two timestamps and gathers the outcome in one Sql
 * record. The span gets that record first, then the log when debug is on, and last the error is
 * wrapped for the caller. These steps share one FormattedSql, so the filled-in text is built at
 * most once per run.
 */
#include "database/ydb/commit.h"

#include <optional>

#include "database/ydb/commit_internal.h"
#include "database/ydb/db.h"
#include "database/ydb/format.h"
#include "database/ydb/tx.h"
#include "database/ysql/errors.h"
#include "database/ysql/pool.h"
#include "database/ysql/rows.h"
#include "database/ysql/stmt.h"
#include "database/ysql/tx.h"
#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "internal/rt/panic.h"
#include "net/ytrace/ytrace.h"
#include "os/ytime/ytime.h"
#include "util/yuid/yuid.h"

namespace ydb {

namespace detail {
// Builds the text on the first call and keeps it in the record, so Sql and Args must be set before
// then. The flag marks it as made even when the text is empty.
const std::string& FormattedSql::Text() {
  if (!made_) {
    sql_.Format = FormatSqlWithArgs(sql_.Sql, sql_.Args);
    made_ = true;
  }
  return sql_.Format;
}
}  // namespace detail

namespace {

// The tracer of the layer on the installed provider, made again only when
// another provider is installed.
ytrace::Tracer CommitTracer() {
  struct Kept {
    rt::Ptr<ytrace::TracerProvider> provider;
    ytrace::Tracer tracer;
  };
  thread_local std::optional<Kept> kept;
  rt::Ptr<ytrace::TracerProvider> provider = ytrace::GetTracerProvider();
  // One tracer is kept per thread, so this check needs no lock.
  if (!kept || !(kept->provider == provider)) {
    kept.reset();
    kept.emplace(Kept{provider, provider->Tracer(kPkgPath, "v2.5.0")});
  }
  return kept->tracer;
}

// Ends the span on every way out of DoCommit, also when an unknown type raises. It holds a
// reference, so it must be declared after the span.
struct EndSpan {
  const ytrace::Span& span;
  ~EndSpan() { span.End(); }
};

}  // namespace

rt::Result<DoCommitOutput> Core::DoCommit(const rt::Context& given, DoCommitInput in) {
  rt::Context ctx = InjectInternalCtxData(given);
  Sql sql;
  sql.Start = ytime::TimestampMilli();
  auto [span_ctx, span] = CommitTracer().Start(ctx, in.Type);
  EndSpan end_span{span};
  ctx = std::move(span_ctx);

  DoCommitOutput out;
  rt::error err;
  std::int64_t rows_affected = 0;
  // The write result, when one came back.
  std::optional<ysql::Result> written;
  const std::string_view type = in.Type;
  if (type == kCommitBegin) {
    // Counted before the begin is tried, so a failed begin uses up a number too.
    const std::uint64_t id = ++transactionIdGenerator();
    auto [tx, berr] = in.Db->BeginTx(rt::Background());
    err = berr;
    if (!berr) {
      rt::Context tx_ctx = rt::WithValue(ctx, transactionIdKeyForContext(), rt::Any(id));
      auto core = std::make_shared<TXCore>(GetDB(), tx, std::move(tx_ctx), in.Db, yuid::S());
      // From here on ctx is the transaction's own, which lets the span and the log line of the
      // begin find its number.
      ctx = core->GetCtx();
      out.Tx = rt::Ptr<TX>(std::move(core));
      out.RawResult = tx;
    }
  } else if (type == kCommitTxCommit) {
    err = in.Tx->Commit();
  } else if (type == kCommitTxRollback) {
    err = in.Tx->Rollback();
  } else if (type == kCommitExec || type == kCommitStmtExec) {
    const bool on_stmt = type == kCommitStmtExec;
    auto [xctx, cancel] = on_stmt ? detail::WithTimeoutOf(ctx, db_->GetConfig().ExecTimeout)
                                  : std::pair<rt::Context, rt::CancelFunc>{ctx, nullptr};
    // In dry run nothing is sent: written stays empty, err stays null and the row count stays 0.
    if (!db_->GetDryRun()) {
      auto [r, xerr] = on_stmt ? in.Stmt->ExecContext(xctx, in.Args) : in.Link->ExecContext(xctx, in.Sql, in.Args);
      err = xerr;
      if (!xerr) {
        // Copied first, because the next line moves r away.
        out.RawResult = r;
        written = std::move(r);
      }
    }
    if (cancel) cancel();
    if (!err && !GetIgnoreResultFromCtx(ctx)) {
      if (written) {
        auto [n, nerr] = written->RowsAffected();
        rows_affected = n;
        err = nerr;
      }
      out.Result = SqlResult{.Result = written, .Affected = 0};
    }
  } else if (type == kCommitQuery) {
    auto [rows, qerr] = in.Link->QueryContext(ctx, in.Sql, in.Args);
    err = qerr;
    if (!qerr) {
      out.RawResult = rows;
      auto [records, rerr] = RowsToResult(ctx, rows);
      out.Records = std::move(records);
      // Records read before a failure are still returned and counted.
      rows_affected = out.Records.Len();
      err = rerr;
    }
  } else if (type == kCommitPrepare) {
    auto [prepared, perr] = in.Link->PrepareContext(ctx, in.Sql);
    err = perr;
    if (!perr) {
      out.RawResult = prepared;
      out.Stmt = rt::New<Stmt>(prepared, GetDB(), in.Link, in.Sql);
    }
  } else if (type == kCommitStmtQuery || type == kCommitStmtQueryRow) {
    // The rows keep the deadline until they are closed.
    auto [qctx, cancel] = detail::WithTimeoutOf(ctx, db_->GetConfig().QueryTimeout);
    if (type == kCommitStmtQuery) {
      auto [rows, qerr] = in.Stmt->QueryContext(qctx, in.Args);
      err = qerr;
      if (rows) {
        rows->ReleaseOnClose(std::move(cancel));
        out.RawResult = std::move(rows);
      } else if (cancel) {
        cancel();
      }
    } else {
      // This call returns no error of its own, so err stays null and a failure shows when the
      // caller scans the row.
      rt::Ptr<ysql::Row> row = in.Stmt->QueryRowContext(qctx, in.Args);
      row->ReleaseOnClose(std::move(cancel));
      out.RawResult = std::move(row);
    }
  } else {
    rt::Throw(yerror::NewCodef(ycode::CodeInvalidParameter, "invalid SqlType \"%s\"", in.Type));
  }

  sql.End = ytime::TimestampMilli();
  sql.Sql = std::move(in.Sql);
  // The local type is a view into in.Type and must not be read after this move.
  sql.Type = std::move(in.Type);
  sql.Args = std::move(in.Args);
  sql.Error = err;
  sql.Group = db_->GetGroup();
  sql.IsTransaction = in.IsTransaction;
  sql.RowsAffected = rows_affected;
  detail::FormattedSql format(sql);
  detail::FinishSpan(ctx, span, *this, sql, format);
  if (db_->GetDebug()) {
    // Only the log line shows the schema.
    sql.Schema = db_->GetSchema();
    detail::WriteSqlLog(ctx, *this, sql, format);
  }
  // Wrapped last, so the span and the log have already seen the plain error. ErrNoRows passes
  // unwrapped, which lets callers compare against it.
  if (err && err != ysql::ErrNoRows()) err = yerror::WrapCode(ycode::CodeDbOperationError, err, format.Text());
  return {std::move(out), std::move(err)};
}

}  // namespace ydb
