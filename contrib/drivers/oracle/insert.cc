// Multi-row inserts as INSERT ALL statements.
#include "contrib/drivers/mssql/mssql.h"
#include "contrib/drivers/oracle/oracle.h"
#include "database/ydb/insert_internal.h"
#include "database/ydb/quote.h"
#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"

namespace oracle {

namespace {

// "INTO <table>(<columns>) VALUES(": the head of every row clause of the group.
std::string ClauseHead(ydb::Core& core, std::string_view quotedTable, const rt::Strings& columns) {
  std::string head = "INTO ";
  head += quotedTable;
  head += '(';
  for (std::size_t i = 0; i < columns.Len(); ++i) {
    if (i > 0) head += ',';
    head += core.QuoteWord(columns[i]);
  }
  return head + ") VALUES(";
}

// Sends the group's rows as "INSERT ALL <clauses> SELECT * FROM DUAL"
// statements of at most batchCount clauses (all when it is 0).
rt::Result<ydb::SqlResult> InsertGroup(ydb::Core& core, const rt::Context& ctx, const ydb::LinkPtr& link,
                                       std::string_view quotedTable, const ydb::detail::InsertGroup& group,
                                       rt::Int batchCount) {
  const std::string head = ClauseHead(core, quotedTable, group.columns);
  ydb::SqlResult out;
  std::string sql = "INSERT ALL";
  rt::AnyList args;
  std::int64_t gathered = 0;
  const std::size_t rows = group.rows.Len();
  for (std::size_t r = 0; r < rows; ++r) {
    sql += ' ';
    sql += head;
    for (std::size_t i = 0; i < group.columns.Len(); ++i) {
      if (i > 0) sql += ',';
      rt::Any value = group.rows[r].Get(group.columns[i]);
      if (const auto* raw = value.As<ydb::Raw>()) {
        sql += raw->v;
      } else {
        sql += '?';
        args.Append(std::move(value));
      }
    }
    sql += ')';
    if (++gathered != batchCount.v && r + 1 != rows) continue;
    sql += " SELECT * FROM DUAL";
    auto [result, err] = core.db()->DoExec(ctx, link, sql, args);
    if (err) return {result, err};
    auto [affected, aerr] = result.RowsAffected();
    if (aerr) return {result, yerror::WrapCode(ycode::CodeDbOperationError, aerr, "sql.Result.RowsAffected failed")};
    out.Result = result.Result;
    out.Affected += affected;
    sql = "INSERT ALL";
    args = rt::AnyList();
    gathered = 0;
  }
  return {out, nullptr};
}

}  // namespace

rt::Result<ydb::SqlResult> Driver::DoInsert(const rt::Context& ctx, const ydb::LinkPtr& link, std::string_view table,
                                            const rt::Slice<rt::AnyMap>& list, const ydb::DoInsertOption& option) {
  if (rt::error refused = mssql::RefusedInsert(option, "oracle")) return {{}, refused};
  // Rows of another column set than the first row's go in statements of
  // their own, so that no row loses a value or gains a null.
  auto [groups, err] = ydb::detail::GroupRowsByColumns(*this, ctx, table, list);
  if (err) return {{}, err};
  const std::string quoted = QuotePrefixTableName(table);
  ydb::SqlResult out;
  for (const ydb::detail::InsertGroup& group : groups) {
    auto [result, gerr] = InsertGroup(*this, ctx, link, quoted, group, option.BatchCount);
    if (gerr) return {result, gerr};
    out.Result = result.Result;
    out.Affected += result.Affected;
  }
  return {out, nullptr};
}

}  // namespace oracle
