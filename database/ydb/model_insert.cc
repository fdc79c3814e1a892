// The model's inserts: the rows from its data, the soft time columns and
// the insert hook.
#include <string>

#include "database/ydb/db.h"
#include "database/ydb/hook.h"
#include "database/ydb/model.h"
#include "database/ydb/record.h"
#include "database/ydb/result.h"
#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "internal/rt/type.h"
#include "os/ytime/ytime.h"

namespace ydb {
namespace {

// The rows of the data, each a map of column to the value written.
rt::Result<rt::Slice<rt::AnyMap>> insertRows(Model& m, const rt::Any& data) {
  // A Record's map is taken as it stands, while plain maps below go through ConvertDataForRecord
  // first.
  if (const auto* record = data.As<Record>()) return {{record->Map()}, nullptr};
  if (const auto* map = data.As<rt::AnyMap>()) {
    auto [row, err] = m.db->ConvertDataForRecord(m.GetCtx(), *map);
    if (err) return {{}, err};
    return {{row}, nullptr};
  }
  if (const auto* list = data.As<rt::Slice<rt::AnyMap>>()) {
    rt::Slice<rt::AnyMap> rows;
    for (const rt::AnyMap& item : *list) {
      auto [row, err] = m.db->ConvertDataForRecord(m.GetCtx(), item);
      // One failing row ends the whole conversion, so a partly converted list is not inserted.
      if (err) return {{}, err};
      rows.Append(std::move(row));
    }
    return {rows, nullptr};
  }
  if (const auto* result = data.As<Result>()) return {result->List(), nullptr};
  // Remaining shapes are left to dataToRows, which can fail or report kNone; Insert(rt::Int(5))
  // ends as "unsupported data list type: int".
  Model::DataRows rows = m.dataToRows(data);
  if (rows.err) return {{}, rows.err};
  if (rows.kind == Model::DataRows::kNone) {
    return {{}, yerror::NewCodef(ycode::CodeInvalidParameter, "unsupported data list type: %v", data.type()->name)};
  }
  return {rows.rows, nullptr};
}

}  // namespace

// Values given with the call are first stored through doData, and the call repeats on the model
// that returns, with an empty list, so it recurses once.
rt::Result<SqlResult> Model::doInsertWith(InsertOption insertOption, const rt::AnyList& values) {
  if (!values.Empty()) return doData(values)->doInsertWith(insertOption, {});
  return doInsertWithOption(GetCtx(), insertOption);
}

rt::Result<std::int64_t> Model::doInsertAndGetId(const rt::AnyList& values) {
  auto [res, err] = doInsertWith(InsertOptionDefault, values);
  if (err) return {0, err};
  return res.LastInsertId();
}

rt::Result<SqlResult> Model::doInsertWithOption(const rt::Context& ctx, InsertOption insertOption) {
  if (!data) {
    return {{}, yerror::NewCode(ycode::CodeMissingParameter, "inserting into table with empty data")};
  }
  // One time for every row and every soft column of the insert.
  const ytime::Time now = ytime::Now();
  const std::string fieldNameCreate = getSoftFieldNameCreated({}, tablesInit);
  const std::string fieldNameUpdate = getSoftFieldNameUpdated({}, tablesInit);
  // Filtering comes before the soft columns are set, so Fields("name") narrows the data but cannot
  // drop the two times.
  auto [filtered, ferr] = filterDataForInsertOrUpdate(data);
  if (ferr) return {{}, ferr};
  auto [rows, rerr] = insertRows(*this, filtered);
  if (rerr) return {{}, rerr};
  if (rows.Empty()) return {{}, yerror::NewCode(ycode::CodeMissingParameter, "data list cannot be empty")};
  if (!unscoped) {
    for (const rt::AnyMap& row : rows) {
      // Set replaces a value the data brought along: a created_at of "old" becomes now, unless the
      // model is unscoped.
      if (!fieldNameCreate.empty()) row.Set(fieldNameCreate, rt::Any(now));
      if (!fieldNameUpdate.empty()) row.Set(fieldNameUpdate, rt::Any(now));
    }
  }
  rt::Strings columns;
  // Only the first row names the columns, which the empty check above makes valid to read. They
  // must be taken before the rows are moved into the hook input.
  for (const auto& [key, value] : rows[0]) columns.Append(key);
  auto [doOption, oerr] = formatDoInsertOption(insertOption, columns);
  if (oerr) return {{}, oerr};
  HookInsertInput in;
  in.link = getLink(true);
  in.handler = hookHandler.Insert;
  in.Model = rt::Ptr<Model>(shared_from_this());
  in.Table = tables;
  in.Data = std::move(rows);
  in.Option = std::move(doOption);
  auto result = in.Next(ctx);
  // A failed insert leaves the select cache as it was.
  if (!result.err) checkAndRemoveSelectCache(ctx);
  return result;
}

}  // namespace ydb
