// UPDATE statements of the core.
#include <cmath>
#include <string>

#include "database/ydb/convert.h"
#include "database/ydb/db.h"
#include "database/ydb/quote.h"
#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "internal/rt/value.h"
#include "util/yconv/yconv.h"

namespace ydb {
namespace {

// Accepts a T held directly or through an rt::Ptr. A null pointer gives nullptr just as a foreign
// type does, so DoUpdate then binds it as a plain value.
template <class T>
const T* ValueOrReferenceOf(const rt::Any& value) {
  if (const auto* v = value.As<T>()) return v;
  if (const auto* ref = value.As<rt::Ptr<T>>()) return ref->get();
  return nullptr;
}

// Follows one pointer level only; a nil pointer keeps the kind Ptr, and DoUpdate then takes it as
// text data.
bool IsMapOrRecord(const rt::Any& data) {
  rt::Value v = rt::Value::Of(data);
  if (v.kind() == rt::Kind::Ptr && !v.IsNil()) v = v.Elem();
  return v.kind() == rt::Kind::Map || v.kind() == rt::Kind::Struct;
}

}  // namespace

rt::Result<SqlResult> Core::DoUpdate(const rt::Context& ctx, const LinkPtr& link_arg, std::string_view table_arg,
                                     const rt::Any& data, std::string_view condition, const rt::AnyList& args) {
  const std::string table = QuotePrefixTableName(table_arg);
  std::string updates;
  rt::AnyList params;
  if (IsMapOrRecord(data)) {
    auto [record, cerr] = db_->ConvertDataForRecord(ctx, data);
    if (cerr) return {SqlResult{}, cerr};
    rt::Strings keys;
    for (const auto& [key, _] : record) keys.Append(key);
    // The SET list follows the order of the columns returned here, and keys left out of it are not
    // written.
    auto [columns, ferr] = fieldsToSequence(ctx, table, keys);
    if (ferr) return {SqlResult{}, ferr};
    for (const std::string& column : columns) {
      const rt::Any value = record.Get(column);
      std::string part;
      if (const Counter* counter = ValueOrReferenceOf<Counter>(value)) {
        // Adding 0 changes nothing, so the column is left out; if nothing else is set, the call
        // ends in the error below.
        if (counter->Value == 0) continue;
        part = QuoteWord(column) + "=" + QuoteWord(counter->Field) + (counter->Value > 0 ? "+" : "-") + "?";
        // The sign is already in the text: -3 on views gives `views`-? with 3 bound.
        params.Append(rt::Any(std::fabs(counter->Value)));
      } else if (const Raw* raw = ValueOrReferenceOf<Raw>(value)) {
        part = QuoteWord(column) + "=" + raw->v;
      } else {
        part = QuoteWord(column) + "=?";
        params.Append(value);
      }
      if (!updates.empty()) updates += ',';
      updates += part;
    }
  } else {
    updates = yconv::String(data);
  }
  if (updates.empty()) return {SqlResult{}, yerror::NewCode(ycode::CodeMissingParameter, "data cannot be empty")};
  // The values for SET come first, as their placeholders stand before those of the condition.
  params.Append(args);
  auto [link, lerr] = LinkOrMaster(link_arg);
  if (lerr) return {SqlResult{}, lerr};
  return db_->DoExec(ctx, link, "UPDATE " + table + " SET " + updates + std::string(condition), params);
}

}  // namespace ydb
