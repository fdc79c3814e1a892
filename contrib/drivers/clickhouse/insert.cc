/*
 * Inserts rows inside one transaction: they are grouped by their columns, each group gets one
 * prepared statement, and its rows are executed through it one by one. Affected counts add up over
 * rows and groups, while the result kept is the latest one. The first failure rolls the
 * transaction back and returns the insert's error; otherwise the commit decides the outcome.
 */
#include "contrib/drivers/clickhouse/clickhouse.h"
#include "database/ydb/insert_internal.h"
#include "database/ydb/tx.h"
#include "internal/rt/format.h"

namespace clickhouse {

namespace {

rt::error RefusedForm(const ydb::InsertOption& form) {
  if (form == ydb::InsertOptionReplace) return ErrUnsupportedReplace();
  if (form == ydb::InsertOptionIgnore) return ErrUnsupportedInsertIgnore();
  if (form == ydb::InsertOptionSave) return ErrUnsupportedSave();
  return nullptr;
}

std::string InsertSql(const std::string& table, const rt::Strings& columns) {
  std::string names, marks;
  for (std::size_t i = 0; i < columns.Len(); ++i) {
    if (i > 0) {
      names += ',';
      marks += ',';
    }
    names += columns[i];
    marks += '?';
  }
  // Table t with columns a and b gives "INSERT INTO t(a,b) VALUES (?,?)".
  return rt::Sprintf("INSERT INTO %s(%s) VALUES (%s)", table, names, marks);
}

// One group's rows through one prepared statement; the last result and
// the first error.
rt::Result<ydb::SqlResult> InsertGroup(ydb::TX& tx, const std::string& table, const ydb::detail::InsertGroup& group) {
  auto [stmt, err] = tx.Prepare(InsertSql(table, group.columns));
  if (err) return {{}, err};
  ydb::SqlResult out;
  const rt::Context ctx = tx.GetCtx();
  for (const rt::AnyMap& row : group.rows) {
    rt::AnyList values = rt::AnyList::Make(0, group.columns.Len());
    // Values follow the group's column order, because the marks in the statement are matched by
    // position.
    for (const std::string& column : group.columns) values.Append(row.Get(column));
    auto [result, xerr] = stmt->ExecContext(ctx, values);
    // Taken over before the error check, so a failed row still returns the totals reached so far.
    out.Result = result.Result;
    out.Affected += result.Affected;
    if (xerr) return {out, xerr};
  }
  return {out, nullptr};
}

}  // namespace

rt::Result<ydb::SqlResult> Driver::DoInsert(const rt::Context& ctx, const ydb::LinkPtr&, std::string_view table,
                                            const rt::Slice<rt::AnyMap>& list, const ydb::DoInsertOption& option) {
  // Checked before the transaction begins, so a refusal leaves nothing to undo.
  if (rt::error refused = RefusedForm(option.InsertOption)) return {{}, refused};
  auto [groups, gerr] = ydb::detail::GroupRowsByColumns(*this, ctx, table, list);
  if (gerr) return {{}, gerr};
  // The public Begin of this driver returns an error, so the transaction is started through
  // doBeginCtx.
  auto [tx, berr] = doBeginCtx(ctx);
  if (berr) return {{}, berr};
  const std::string quoted = QuotePrefixTableName(table);
  ydb::SqlResult out;
  for (const ydb::detail::InsertGroup& group : groups) {
    auto [result, err] = InsertGroup(*tx, quoted, group);
    out.Result = result.Result;
    out.Affected += result.Affected;
    if (err) {
      // The batch is discarded and its connection given back.
      (void)tx->Rollback();  // the insert's error is the one the caller needs
      return {out, err};
    }
  }
  return {out, tx->Commit()};
}

}  // namespace clickhouse
