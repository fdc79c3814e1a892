// The model's reads: rows, one record, a column, a value, counts and
// aggregates, each one statement through the read path.
#include <string>

#include "database/ydb/db.h"
#include "database/ydb/hook.h"
#include "database/ydb/model.h"
#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "util/yconv/yconv.h"

namespace ydb {

namespace {

// The name of the first column of the last result read in ctx; an error
// naming the read when the context carries no internal data.
rt::Result<std::string> firstResultColumn(DB& db, const rt::Context& ctx, std::string_view read) {
  // The data hangs on the context, so callers must pass the same one their statement ran with.
  rt::Ptr<internalCtxData> data = db.GetCore()->GetInternalCtxDataFromCtx(ctx);
  if (!data) {
    return {{}, yerror::NewCodef(ycode::CodeInternalError,
                                 "query %s error: the internal context data is missing. there's internal issue "
                                 "should be fixed",
                                 std::string(read))};
  }
  return {data->GetFirstResultColumn(), nullptr};
}

// The first row's value of the first result column; empty for no row.
rt::Result<yvar::Var> firstValue(DB& db, const rt::Context& ctx, const Result& result, std::string_view read) {
  // Checked before the column is looked up, so a result with no rows is an empty value and not an
  // error.
  if (result.IsEmpty()) return {yvar::Var(), nullptr};
  auto [column, err] = firstResultColumn(db, ctx, read);
  if (err) return {yvar::Var(), err};
  rt::Ptr<yvar::Var> v = result[0].Get(column);
  return {v ? *v : yvar::Var(), nullptr};
}

}  // namespace

rt::Result<Result> Model::doGetAllBySql(const rt::Context& ctx, rt::Int queryType, const std::string& sql,
                                        const rt::AnyList& args) {
  auto [cached, cerr] = getSelectResultFromCache(ctx, sql, args);
  if (cerr) return {Result(), cerr};
  // A cache hit returns here, before the select hook or any statement runs.
  if (cached) return {std::move(*cached), nullptr};
  HookSelectInput in;
  in.link = getLink(false);
  in.handler = hookHandler.Select;
  in.Model = rt::Ptr<Model>(shared_from_this());
  in.Table = tables;
  in.Sql = sql;
  // The model's extra arguments go before the statement's own, and placeholders are filled in that
  // order.
  in.Args = rt::AnyList(extraArgs.begin(), extraArgs.end());
  in.Args.Append(args);
  auto [result, err] = in.Next(ctx);
  if (err) return {Result(), err};
  // If saving to the cache fails, the rows are still returned, together with that error.
  rt::error serr = saveSelectResultToCache(ctx, queryType, result, sql, args);
  return {std::move(result), serr};
}

// Needs at least one value: the first is the condition and the rest are its arguments. The callers
// check for an empty list.
rt::Ptr<Model> Model::withWhere(const rt::AnyList& where) {
  return callWhereBuilder(whereBuilder->doWhere(whereHolderOperatorWhere, {}, where[0],
                                                rt::AnyList(where.begin() + 1, where.end())));
}

rt::Result<Result> Model::doGetAll(const rt::Context& ctx, bool limit1, const rt::AnyList& where) {
  // A condition given with the call is first built into a model, and the read repeats there with
  // an empty list. The other reads here use the same single recursion.
  if (!where.Empty()) return withWhere(where)->doGetAll(ctx, limit1, {});
  WhereText statement = getFormattedSqlAndArgs(ctx, queryTypeNormal, limit1);
  return doGetAllBySql(ctx, queryTypeNormal, statement.sql, statement.args);
}

rt::Result<Record> Model::doOne(const rt::AnyList& where) {
  if (!where.Empty()) return withWhere(where)->doOne({});
  auto [result, err] = doGetAll(GetCtx(), true, {});
  // No matching row gives an empty record with a null error, so callers must test the record to
  // tell that it was not found.
  if (err || result.IsEmpty()) return {Record(), err};
  return {result[0], nullptr};
}

// The first value is the fields text and the others a condition: ("name", "id>?", 1) selects name
// where id>1. The list must not be empty.
rt::Ptr<Model> Model::withFieldsAndWhere(const rt::AnyList& fieldsAndWhere) {
  rt::Ptr<Model> m = Fields(yconv::String(fieldsAndWhere[0]));
  if (fieldsAndWhere.Len() == 1) return m;
  return m->withWhere(rt::AnyList(fieldsAndWhere.begin() + 1, fieldsAndWhere.end()));
}

rt::Result<yvar::Vars> Model::doArray(const rt::AnyList& fieldsAndWhere) {
  if (!fieldsAndWhere.Empty()) return withFieldsAndWhere(fieldsAndWhere)->doArray({});
  // Kept in a variable because the column name is read back from this context after the statement
  // has run.
  const rt::Context ctx = GetCtx();
  auto [result, err] = doGetAll(ctx, false, {});
  if (err || result.IsEmpty()) return {yvar::Vars(), err};
  auto [column, cerr] = firstResultColumn(*db, ctx, "array");
  if (cerr) return {yvar::Vars(), cerr};
  // When the context names no column, the first column of the first record is used.
  if (column.empty() && !result[0].IsEmpty()) column = result[0].Column(0);
  yvar::Vars out = yvar::Vars::Make(0, result.Rows().size());
  for (const Record& record : result) {
    rt::Ptr<yvar::Var> v = record.Get(column);
    // A record without the column adds an empty value, so the output keeps one entry per record,
    // in the same order.
    out.Append(v ? std::move(v) : rt::New<yvar::Var>());
  }
  return {std::move(out), nullptr};
}

rt::Result<yvar::Var> Model::doValue(const rt::AnyList& fieldsAndWhere) {
  if (!fieldsAndWhere.Empty()) return withFieldsAndWhere(fieldsAndWhere)->doValue({});
  const rt::Context ctx = GetCtx();
  // Asks for a single row, as only the first row's first column is returned.
  WhereText statement = getFormattedSqlAndArgs(ctx, queryTypeValue, true);
  auto [result, err] = doGetAllBySql(ctx, queryTypeValue, statement.sql, statement.args);
  if (err) return {yvar::Var(), err};
  return firstValue(*db, ctx, result, "value");
}

rt::Result<rt::Int> Model::doCount(const rt::AnyList& where) {
  if (!where.Empty()) return withWhere(where)->doCount({});
  const rt::Context ctx = GetCtx();
  WhereText statement = getFormattedSqlAndArgs(ctx, queryTypeCount, false);
  auto [result, err] = doGetAllBySql(ctx, queryTypeCount, statement.sql, statement.args);
  if (err) return {0, err};
  // The count is read like any single value, from the first column of the first row; on an error
  // the number is 0.
  auto [value, verr] = firstValue(*db, ctx, result, "count");
  return {verr ? rt::Int(0) : value.Int(), verr};
}

rt::Result<rt::Int> Model::CountColumn(std::string_view column) {
  // An empty column answers 0 without running a statement.
  if (column.empty()) return {0, nullptr};
  return Fields(std::string(column))->Count();
}

rt::Result<double> Model::aggregateValue(std::string_view function, std::string_view column) {
  if (column.empty()) return {0, nullptr};
  rt::Ptr<Model> m = getModel();
  // Replaces the model's fields with one expression, such as MAX over the quoted column, which
  // Value then reads as a single value.
  m->fields = std::string(function) + "(" + QuoteWord(column) + ")";
  auto [value, err] = m->Value();
  return {err ? 0 : value.Float64(), err};
}

rt::Result<double> Model::Min(std::string_view column) { return aggregateValue("MIN", column); }
rt::Result<double> Model::Max(std::string_view column) { return aggregateValue("MAX", column); }
rt::Result<double> Model::Avg(std::string_view column) { return aggregateValue("AVG", column); }
rt::Result<double> Model::Sum(std::string_view column) { return aggregateValue("SUM", column); }

rt::Result<rt::Int> Model::countForTotal(bool useFieldForCount) {
  // Counting happens on a clone, so setting its fields to "1" does not change what All selects
  // afterwards.
  rt::Ptr<Model> counter = Clone();
  if (!useFieldForCount) counter->fields = "1";
  return counter->Count();
}

Model::ResultAndCount Model::AllAndCount(bool useFieldForCount) {
  auto [total, err] = countForTotal(useFieldForCount);
  // A failed or zero count skips the second statement. If reading the rows fails instead, the
  // total is still returned beside the error.
  if (err || total == 0) return {Result(), 0, err};
  auto [result, rerr] = All();
  return {std::move(result), total, rerr};
}

}  // namespace ydb
