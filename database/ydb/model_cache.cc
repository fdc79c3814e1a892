// The select cache of a model: the handle's cache, keyed by the statement.

#include <optional>
#include <string>

#include "container/yvar/yvar.h"
#include "database/ydb/db.h"
#include "database/ydb/model.h"
#include "database/ydb/tx.h"
#include "internal/intlog/intlog.h"
#include "internal/json/json.h"
#include "internal/rt/record.h"
#include "os/ycache/ycache.h"
#include "util/yconv/yconv.h"

namespace ydb {

namespace {

// The JSON form of a cached item, as a back end that serializes gives it.
struct selectCacheItemJson {
  YX_RECORD(selectCacheItemJson, kPkgPath);
  YX_FIELD(Result, "", rt::Slice<rt::AnyMap>);
  YX_FIELD(FirstResultColumn, "", std::string);
};

// Rows of their own: a record is a handle, so the cache and each reader
// get records and values nobody else holds.
Result copyRows(const Result& rows) {
  std::vector<Record> out;
  out.reserve(rows.Rows().size());
  for (const Record& row : rows) {
    Record copy;
    for (std::size_t i = 0; i < row.Len(); ++i) {
      const rt::Ptr<yvar::Var>& value = row.Value(i);
      // A null value pointer stays null instead of becoming a Var around nothing, so SQL NULLs
      // survive the copy.
      copy.Set(row.Column(i), value ? yvar::New(value->Val()) : nullptr);
    }
    out.push_back(std::move(copy));
  }
  return Result(std::move(out));
}

// Rebuilds an item from its serialized bytes. A parse error is handed back with an empty item.
rt::Result<selectCacheItem> decodeItem(const yvar::Var& entry) {
  selectCacheItemJson decoded{};
  // Numbers are kept as literals instead of doubles, so a big integer such as 9007199254740993
  // doesn't lose its last digit.
  if (rt::error err = json::UnmarshalUseNumber(entry.Bytes(), &decoded)) return {{}, err};
  selectCacheItem item;
  item.FirstResultColumn = decoded.FirstResultColumn;
  // A null Result leaves the item's Result unset, while an empty array gives a set but empty one.
  // Readers take the first as a miss and the second as a hit with no rows.
  if (!decoded.Result.IsNil()) {
    Result rows;
    for (const rt::AnyMap& row : decoded.Result) {
      Record record;
      for (const auto& [column, value] : row) record.Set(column, value.IsNil() ? nullptr : yvar::New(value));
      rows.Append(std::move(record));
    }
    item.Result = std::move(rows);
  }
  return {std::move(item), nullptr};
}

}  // namespace

// The two keys must match the field names of selectCacheItemJson, or decodeItem can't read the
// item back. An unset Result is written as null.
rt::Result<rt::Bytes> selectCacheItem::MarshalJSON() const {
  rt::AnyMap form = rt::AnyMap::Make();
  form.Set("Result", Result ? rt::Any(*Result) : rt::Any());
  form.Set("FirstResultColumn", rt::Any(FirstResultColumn));
  return json::Marshal(rt::Any(std::move(form)));
}

// The settings go on the model that getModel returns, so callers should carry on with the returned
// pointer.
rt::Ptr<Model> Model::Cache(const CacheOption& option) {
  rt::Ptr<ydb::Model> m = getModel();
  m->cacheOption = option;
  m->cacheEnabled = true;
  return m;
}

// Reads inside a transaction bypass the cache both ways: they can see uncommitted rows, which must
// not be stored for others.
bool Model::selectCacheOn(const rt::Context& ctx) const {
  if (!cacheEnabled || tx) return false;
  // A model of the handle run with a context that carries a transaction
  // reads inside that transaction too.
  return !TXFromCtx(ctx, db->GetGroup());
}

std::string Model::makeSelectCacheKey(std::string_view sql, const rt::AnyList& args) {
  Core& core = *db->GetCore();
  return core.makeSelectCacheKey(cacheOption.Name, schema, core.guessPrimaryTableName(tables), sql, args);
}

// Gives nullopt whenever there are no rows to use: cache off, failed lookup, no entry, or an entry
// stored without a Result. Only a decoding failure is reported as an error.
rt::Result<std::optional<Result>> Model::getSelectResultFromCache(const rt::Context& ctx, std::string_view sql,
                                                                  const rt::AnyList& args) {
  if (!selectCacheOn(ctx)) return {std::nullopt, nullptr};
  auto [entry, err] = db->GetCache()->Get(ctx, makeSelectCacheKey(sql, args));
  if (err || !entry || entry->IsNil()) return {std::nullopt, nullptr};
  const rt::Any held = entry->Val();
  selectCacheItem item;
  // The entry is either the item itself, whose rows are copied because later readers share it, or
  // a serialized form that has to be decoded.
  if (const selectCacheItem* stored = held.As<selectCacheItem>()) {
    item.FirstResultColumn = stored->FirstResultColumn;
    if (stored->Result) item.Result = copyRows(*stored->Result);
  } else {
    auto decoded = decodeItem(*entry);
    if (decoded.err) return {std::nullopt, decoded.err};
    item = std::move(decoded.value);
  }
  // Restores the column name that saveSelectResultToCache took from the context data, as no query
  // runs on a hit to set it.
  if (!item.FirstResultColumn.empty()) {
    if (rt::Ptr<internalCtxData> data = db->GetCore()->GetInternalCtxDataFromCtx(ctx)) {
      data->SetFirstResultColumn(item.FirstResultColumn);
    }
  }
  return {std::move(item.Result), nullptr};
}

// Cache failures are only logged, so they can't fail a select that has already succeeded.
rt::error Model::saveSelectResultToCache(const rt::Context& ctx, rt::Int queryType, const Result& result,
                                         std::string_view sql, const rt::AnyList& args) {
  if (!selectCacheOn(ctx)) return nullptr;
  const rt::Ptr<ycache::Cache> cache = db->GetCache();
  const std::string key = makeSelectCacheKey(sql, args);
  // A negative duration, such as -1, drops the entry under this key and stores nothing.
  if (cacheOption.Duration < 0) {
    if (rt::error err = cache->Remove(ctx, key).err) intlog::Errorf(ctx, "%+v", err);
    return nullptr;
  }
  selectCacheItem item;
  if (rt::Ptr<internalCtxData> data = db->GetCore()->GetInternalCtxDataFromCtx(ctx)) {
    item.FirstResultColumn = data->GetFirstResultColumn();
  }
  bool empty = result.IsEmpty();
  // Other query types are judged by the first value: one row holding NULL counts as empty here,
  // though the result has a row.
  if (!empty && queryType != queryTypeNormal) {
    const rt::Ptr<yvar::Var> first = result[0].Get(item.FirstResultColumn);
    empty = !first || first->IsEmpty();
  }
  if (!empty) {
    item.Result = copyRows(result);
  } else if (cacheOption.Force) {
    // With Force, an empty outcome is stored as a set Result with no rows, so the next read is a
    // hit. Without it, Result stays unset and the next read is a miss.
    item.Result = Result();
  }
  if (rt::error err = cache->Set(ctx, key, rt::Any(std::move(item)), cacheOption.Duration)) {
    intlog::Errorf(ctx, "%+v", err);
  }
  return nullptr;
}

// Acts only on a negative duration and a named cache. The key is built without statement or
// arguments, so the name has to identify the entry.
void Model::checkAndRemoveSelectCache(const rt::Context& ctx) {
  if (!selectCacheOn(ctx) || cacheOption.Duration >= 0 || cacheOption.Name.empty()) return;
  if (rt::error err = db->GetCache()->Remove(ctx, makeSelectCacheKey({}, {})).err) intlog::Errorf(ctx, "%+v", err);
}

}  // namespace ydb
