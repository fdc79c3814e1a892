/*
 * Runs SQL statements and prepares them, and turns the rows that come back into records.
 * RunStatement is the common path of queries and writes: it chooses a link, sets the deadline,
 * expands the arguments, lets DoFilter rewrite the statement and hands it to DoCommit. Preparing
 * skips the expansion and the filter. A transaction carried by the context goes before the pools
 * throughout, so statements inside it stay on its connection. RowsToResult reads rows completely
 * into memory and closes them.
 */
#include <cstdint>

#include "database/ydb/args.h"
#include "database/ydb/commit_internal.h"
#include "database/ydb/db.h"
#include "database/ydb/tx.h"
#include "database/ysql/pool.h"
#include "database/ysql/rows.h"
#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "internal/intlog/intlog.h"
#include "util/yconv/yconv.h"

namespace ydb {

namespace detail {
// A timeout of zero or less means no deadline: ctx comes back as it is, with a null cancel
// function that Release knows to skip.
std::pair<rt::Context, rt::CancelFunc> WithTimeoutOf(const rt::Context& ctx, ytime::Duration timeout) {
  if (timeout.v <= 0) return {ctx, nullptr};
  return rt::WithTimeout(ctx, timeout);
}
}  // namespace detail

namespace {

// Releases a deadline when the scope ends.
struct Release {
  rt::CancelFunc cancel;
  ~Release() {
    if (cancel) cancel();
  }
};

rt::Result<LinkPtr> PoolLink(rt::Result<PoolPtr> pool, bool master, const ConfigNode& node) {
  if (pool.err) return {nullptr, pool.err};
  // A missing pool without an error is a case of its own: it becomes CodeNotSupported, while an
  // error from the lookup is passed on unchanged.
  if (!pool.value) {
    return {nullptr, yerror::NewCodef(ycode::CodeNotSupported, "database driver of type \"%s\" gives no pool",
                                      node.Type)};
  }
  return {LinkPtr(std::make_shared<dbLink>(std::move(pool.value), master)), nullptr};
}

// The link a statement runs on: the open transaction of the group that ctx
// carries, unless a transaction link is given; else the given link, else
// a master or slave link.
rt::Result<LinkPtr> ChooseLink(Core& core, const rt::Context& ctx, const LinkPtr& link, bool master) {
  if (link && link->IsTransaction()) return {link, nullptr};
  // This must come before the test for a plain link, or a caller's pool link would take the
  // statement out of the transaction that ctx carries.
  if (rt::Ptr<TX> tx = TXFromCtx(ctx, core.db()->GetGroup())) return {LinkPtr(std::make_shared<txLink>(tx->GetSqlTX())), nullptr};
  if (link) return {link, nullptr};
  return master ? core.MasterLink() : core.SlaveLink();
}

DoCommitInput StatementInput(const LinkPtr& link, std::string sql, rt::AnyList args, std::string_view type) {
  DoCommitInput in;
  in.IsTransaction = link->IsTransaction();
  in.Link = link;
  in.Sql = std::move(sql);
  in.Args = std::move(args);
  in.Type = std::string(type);
  return in;
}

// The connection layer's value as the program's.
rt::Any ProgramValue(const ysql::Value& v) {
  return std::visit(
      [](const auto& x) -> rt::Any {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, ysql::Null>) {
          return {};
        } else {
          return rt::Any(x);
        }
      },
      v);
}

// Flags, integers of any width but the pointer-sized one, and floats.
bool IsScanKind(rt::Kind k) {
  // The range test depends on the order of the enumerators of rt::Kind; one added between Bool and
  // Uint64 would be converted here too.
  return (k >= rt::Kind::Bool && k <= rt::Kind::Uint64) || k == rt::Kind::Float32 || k == rt::Kind::Float64;
}

// A value of the scan type itself, which converting its text by the type's
// name gives back unchanged.
bool HoldsScanType(const rt::Type* scan, const ysql::Value& v) {
  return (scan == rt::TypeOf<std::int64_t>() && std::holds_alternative<std::int64_t>(v)) ||
         (scan == rt::TypeOf<double>() && std::holds_alternative<double>(v)) ||
         (scan == rt::TypeOf<bool>() && std::holds_alternative<bool>(v));
}

rt::Result<rt::Any> ColumnValue(DB& db, const rt::Context& ctx, const ysql::ColumnType& column,
                                const ysql::Value& v) {
  const rt::Type* scan = column.ScanType();
  if (scan && IsScanKind(scan->kind)) {
    if (HoldsScanType(scan, v)) return {ProgramValue(v), nullptr};
    // The value goes through its text: an int64 of 7 in a column whose scan type is a 32-bit
    // integer becomes "7" and is then converted by that type's name.
    return {yconv::Convert(rt::Any(yconv::String(ProgramValue(v))), scan->name), nullptr};
  }
  // Columns with no scan type, or with one that is not a plain number or flag, are converted by
  // the name of their database type instead.
  return db.ConvertValueForLocal(ctx, column.DatabaseTypeName(), ProgramValue(v));
}

}  // namespace

// Shares ownership with the existing owners, so the DB must already be held by a shared pointer; a
// core without a DB gives null.
rt::Ptr<DB> Core::GetDB() const { return db_ ? rt::Ptr<DB>(db_->shared_from_this()) : nullptr; }

rt::Result<LinkPtr> Core::MasterLink(std::string_view schema) {
  return PoolLink(db_->Master(schema), true, config_);
}
rt::Result<LinkPtr> Core::SlaveLink(std::string_view schema) {
  return PoolLink(db_->Slave(schema), false, config_);
}

rt::Result<LinkPtr> Core::GetLink(const rt::Context& ctx, bool master, std::string_view schema) {
  // Inside a transaction both master and schema are ignored, as its own connection is the link.
  if (rt::Ptr<TX> tx = TXFromCtx(ctx, db_->GetGroup())) return {LinkPtr(std::make_shared<txLink>(tx->GetSqlTX())), nullptr};
  Core* core = db_->GetCore();
  return master ? core->MasterLink(schema) : core->SlaveLink(schema);
}

rt::Result<Result> Core::Query(const rt::Context& ctx, std::string_view sql, const rt::AnyList& args) {
  // With no link given, ChooseLink takes the transaction of ctx or else a slave; Exec ends at a
  // master in the same way.
  return db_->DoQuery(ctx, nullptr, sql, args);
}
rt::Result<SqlResult> Core::Exec(const rt::Context& ctx, std::string_view sql, const rt::AnyList& args) {
  return db_->DoExec(ctx, nullptr, sql, args);
}

namespace {
// DoQuery and DoExec: the link, the deadline, the expanded arguments, the
// dialect's rewrite, then the commit step.
rt::Result<DoCommitOutput> RunStatement(Core& core, const rt::Context& ctx, const LinkPtr& given,
                                        std::string_view sql, const rt::AnyList& args, bool master) {
  auto [link, err] = ChooseLink(core, ctx, given, master);
  if (err) return {{}, err};
  DB& db = *core.db();
  const ConfigNode node = db.GetConfig();
  // A query's rows are read within the step, so both deadlines go with it.
  auto [sctx, cancel] = detail::WithTimeoutOf(ctx, master ? node.ExecTimeout : node.QueryTimeout);
  // Held by a scope object so that the early return on a filter error cancels the deadline as
  // well.
  Release release{std::move(cancel)};
  // Expansion comes first, so DoFilter sees the expanded text and arguments and not those the
  // caller wrote.
  HandledArguments expanded = handleArguments(sql, args);
  auto [filtered, ferr] = db.DoFilter(sctx, link, std::move(expanded.sql), std::move(expanded.args));
  if (ferr) return {{}, ferr};
  return db.DoCommit(sctx, StatementInput(link, std::move(filtered.first), std::move(filtered.second),
                                          master ? kCommitExec : kCommitQuery));
}
}  // namespace

rt::Result<Result> Core::DoQuery(const rt::Context& ctx, const LinkPtr& given, std::string_view sql,
                                 const rt::AnyList& args) {
  auto [out, err] = RunStatement(*this, ctx, given, sql, args, false);
  return {std::move(out.Records), std::move(err)};
}

rt::Result<SqlResult> Core::DoExec(const rt::Context& ctx, const LinkPtr& given, std::string_view sql,
                                   const rt::AnyList& args) {
  auto [out, err] = RunStatement(*this, ctx, given, sql, args, true);
  return {std::move(out.Result), std::move(err)};
}

// This version hands the statement back unchanged; RunStatement calls it on the DB before each
// commit.
rt::Result<std::pair<std::string, rt::AnyList>> Core::DoFilter(const rt::Context&, const LinkPtr&, std::string sql,
                                                               rt::AnyList args) {
  return {{std::move(sql), std::move(args)}, nullptr};
}

rt::Result<rt::Ptr<Stmt>> Core::Prepare(const rt::Context& ctx, std::string_view sql, bool execOnMaster) {
  auto [link, err] = execOnMaster ? MasterLink() : SlaveLink();
  if (err) return {nullptr, err};
  // The pool link is only a proposal: ChooseLink in DoPrepare still prefers a transaction that ctx
  // carries.
  return db_->DoPrepare(ctx, link, sql);
}

rt::Result<rt::Ptr<Stmt>> Core::DoPrepare(const rt::Context& ctx, const LinkPtr& given, std::string_view sql) {
  auto [link, err] = ChooseLink(*this, ctx, given, true);
  if (err) return {nullptr, err};
  // A prepared statement keeps nothing of the context it was prepared with.
  auto [pctx, cancel] = detail::WithTimeoutOf(ctx, db_->GetConfig().PrepareTimeout);
  Release release{std::move(cancel)};
  auto [out, cerr] = db_->DoCommit(pctx, StatementInput(link, std::string(sql), {}, kCommitPrepare));
  return {std::move(out.Stmt), cerr};
}

// Null rows give an empty result without an error. Other rows are closed on every way out, so the
// caller cannot read on from them.
rt::Result<Result> Core::RowsToResult(const rt::Context& ctx, const rt::Ptr<ysql::Rows>& rows) {
  if (!rows) return {};
  struct CloseRows {
    const rt::Context& ctx;
    ysql::Rows& rows;
    ~CloseRows() {
      // By now the return value is formed, so a failing Close is only logged and does not spoil
      // rows already read.
      if (rt::error err = rows.Close()) intlog::Errorf(ctx, "%+v", err);
    }
  } close{ctx, *rows};
  // This call already stands on the first row, which is why the loop below tests Next at its end;
  // testing it first would lose that row. When there is none, Err tells an empty result from a
  // failure.
  if (!rows->Next()) return {{}, rows->Err()};
  auto [columns, cerr] = rows->ColumnTypes();
  if (cerr) return {{}, cerr};
  if (!columns.empty()) {
    if (rt::Ptr<internalCtxData> data = GetInternalCtxDataFromCtx(ctx)) data->SetFirstResultColumn(columns[0].Name());
  }
  Result result;
  do {
    const ysql::Values& row = rows->Current();
    Record record;
    for (std::size_t i = 0; i < columns.size() && i < row.size(); ++i) {
      if (ysql::IsNull(row[i])) {
        // NULL keeps its column but holds a null pointer, so readers can tell it from an empty
        // text and must check before use.
        record.Set(columns[i].Name(), nullptr);
        continue;
      }
      auto [value, verr] = ColumnValue(*db_, ctx, columns[i], row[i]);
      // One value that cannot be converted fails the whole result, and the rows read before it are
      // dropped.
      if (verr) return {{}, verr};
      record.Set(columns[i].Name(), yvar::New(value));
    }
    result.Append(std::move(record));
  } while (rows->Next());
  // Next also ends the loop when reading fails midway, so Err goes back together with the rows
  // read until then.
  return {std::move(result), rows->Err()};
}

}  // namespace ydb
