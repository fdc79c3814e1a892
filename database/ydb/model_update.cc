// The model's updates: the assignments, the updated-time column, the
// condition of the caller's own and the update hook.
#include <string>

#include "database/ydb/convert.h"
#include "database/ydb/db.h"
#include "database/ydb/hook.h"
#include "database/ydb/model.h"
#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "internal/intlog/intlog.h"
#include "internal/reflection/reflection.h"
#include "os/ytime/ytime.h"
#include "text/ystr/ystr.h"
#include "util/yconv/yconv.h"

namespace ydb {

// Both parts are needed: an update of a soft table without Where still has " WHERE `deleted_at` IS
// NULL", but Build() gives an empty text and the result is false.
bool Model::hasOwnCondition(const std::string& condition) {
  // The condition hiding soft-deleted rows is a WHERE of its own: only
  // conditions the caller gave (and the omit options kept) count.
  return ystr::PosI(condition, " WHERE ") >= 0 && !whereBuilder->Build().sql.empty();
}

// The first value is the data and the rest form the condition, as in Update(map, "id", 2). Without
// values the data set earlier in the chain is used. The result of each step is kept in m because a
// safe model returns a copy.
rt::Result<SqlResult> Model::doUpdateWith(const rt::AnyList& values) {
  if (values.Empty()) return doUpdate();
  rt::Ptr<Model> m = doData({values[0]});
  if (values.Len() >= 2) m = m->withWhere(rt::AnyList(values.begin() + 1, values.end()));
  return m->doUpdate();
}

rt::Result<std::int64_t> Model::doUpdateAndGetAffected(const rt::AnyList& values) {
  auto [res, err] = doUpdateWith(values);
  if (err) return {0, err};
  return res.RowsAffected();
}

rt::Result<SqlResult> Model::doUpdate() {
  const rt::Context ctx = GetCtx();
  if (!data) {
    return {{}, yerror::NewCode(ycode::CodeMissingParameter, "updating table with empty data")};
  }
  const ytime::Time now = ytime::Now();
  // Looked up in tablesInit, the table the model began with, not in the joined text. An empty name
  // switches the updated time off below.
  const std::string fieldNameUpdate = unscoped ? std::string() : getSoftFieldNameUpdated({}, tablesInit);
  conditionText cond = formatCondition(ctx, false, false);
  const std::string condition = cond.conditionWhere + cond.conditionExtra;
  rt::AnyList conditionArgs = std::move(cond.conditionArgs);
  rt::Any updateData;
  switch (reflection::OriginValueAndKind(data).OriginKind) {
    case rt::Kind::Map:
    case rt::Kind::Struct: {
      auto [converted, err] = db->ConvertDataForRecord(ctx, data);
      if (err) return {{}, err};
      if (!fieldNameUpdate.empty()) converted.Set(fieldNameUpdate, rt::Any(now));
      updateData = rt::Any(std::move(converted));
      break;
    }
    default: {
      std::string text = yconv::String(data);
      if (!fieldNameUpdate.empty() && text.find(fieldNameUpdate) == std::string::npos) {
        text += "," + fieldNameUpdate + "=?";
        // The time's "?" follows those of the caller's text and precedes those of the condition,
        // so its value goes in front of the condition's: for "name=?" with id 1 the final order is
        // name, time, 1.
        rt::AnyList withTime{rt::Any(now)};
        withTime.Append(conditionArgs);
        conditionArgs = std::move(withTime);
      }
      updateData = rt::Any(std::move(text));
      break;
    }
  }
  // Filtering comes after the time was added, so Fields("name") removes the time column too.
  auto [filtered, ferr] = filterDataForInsertOrUpdate(updateData);
  if (ferr) return {{}, ferr};
  // Refused before the hook input is made, so nothing is sent.
  if (!hasOwnCondition(condition)) {
    intlog::Printf(ctx, "sql condition string \"%s\" has no WHERE for UPDATE operation, fieldNameUpdate: %s", condition,
                   fieldNameUpdate);
    return {{}, yerror::NewCode(ycode::CodeMissingParameter,
                                "there should be WHERE condition statement for UPDATE operation")};
  }
  HookUpdateInput in;
  in.link = getLink(true);
  in.handler = hookHandler.Update;
  in.Model = rt::Ptr<Model>(shared_from_this());
  in.Table = tables;
  in.Data = std::move(filtered);
  in.Condition = condition;
  // extraArgs come first since they hold the values for placeholders in the data text, which
  // stands before WHERE.
  in.Args = rt::AnyList(extraArgs.begin(), extraArgs.end());
  in.Args.Append(conditionArgs);
  auto result = in.Next(ctx);
  if (!result.err) checkAndRemoveSelectCache(ctx);
  return result;
}

// Goes through doUpdate, so a condition must have been set before. The amount is bound as a
// double: 2 becomes 2.0.
rt::Result<SqlResult> Model::Increment(std::string_view column, const rt::Any& amount) {
  Counter counter;
  counter.Field = std::string(column);
  counter.Value = yconv::Float64(amount);
  return Data(std::string(column), rt::New<Counter>(counter))->doUpdate();
}

rt::Result<SqlResult> Model::Decrement(std::string_view column, const rt::Any& amount) {
  Counter counter;
  counter.Field = std::string(column);
  // The negative sign selects the operator: -2 is written as "column-?" with 2.0 bound.
  counter.Value = -yconv::Float64(amount);
  return Data(std::string(column), rt::New<Counter>(counter))->doUpdate();
}

}  // namespace ydb
