/*
 * Opens SQLite pools, reads tables and columns from the SQLite catalogue, and writes rows with
 * replace or ignore. Open takes its source from SourceOf and uses the same object to mask key
 * values when the pool cannot be made. The catalogue methods share ydb::CatalogueQuery and reshape
 * its rows. DoInsert builds two statement forms itself and leaves plain inserts to Core.
 */
#include "contrib/drivers/sqlite/sqlite.h"

#include <mutex>

#include "database/ydb/insert_internal.h"
#include "database/ysql/pool.h"
#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"

namespace sqlite {

rt::Result<ydb::PoolPtr> Driver::Open(const ydb::ConfigNode& node) {
  auto [source, err] = SourceOf(node);
  if (err) return {nullptr, err};
  auto [pool, perr] = ysql::Pool::Open("sqlite", source.source);
  if (!perr) return {std::move(pool), nullptr};
  // The layer's message may quote the source: the key values go masked.
  const std::string text = perr->Error();
  const std::string masked = source.Masked(text);
  // An error that masking leaves unchanged is passed on as the same object. Otherwise a new error
  // with the masked text takes its place, since the old one would still print the key.
  return {nullptr, ydb::OpenFailedError("sqlite", source.shown, masked == text ? perr : rt::NewError(masked))};
}

// SQLITE_MASTER also lists indexes, views and triggers; the TYPE condition leaves them out.
rt::Result<rt::Strings> Driver::Tables(const rt::Context& ctx, std::string_view schema) {
  auto [res, err] =
      ydb::CatalogueQuery(*this, ctx, schema, "SELECT NAME FROM SQLITE_MASTER WHERE TYPE='table' ORDER BY NAME");
  if (err) return {{}, err};
  return {ydb::ValueTexts(res), nullptr};
}

rt::Result<ydb::TableFieldMap> Driver::TableFields(const rt::Context& ctx, std::string_view table,
                                                   std::string_view schema) {
  auto [res, err] = ydb::CatalogueQuery(*this, ctx, schema, "PRAGMA TABLE_INFO(" + QuoteWord(table) + ")");
  if (err) return {{}, err};
  ydb::TableFieldMap fields = ydb::TableFieldMap::Make();
  std::int64_t index = 0;
  for (const ydb::Record& row : res) {
    ydb::TableField field{};
    field.Index = rt::Int(index++);
    const auto text = [&](std::string_view column) {
      const auto v = row.Get(column);
      return v ? v->String() : std::string();
    };
    const auto flag = [&](std::string_view column) {
      const auto v = row.Get(column);
      return v && v->Bool();
    };
    field.Name = text("name");
    field.Type = text("type");
    field.Null = !flag("notnull");
    // SQLite reports pk as 0 outside the primary key and otherwise as the column's place in it,
    // counted from 1, so a composite key marks several columns.
    field.Key = flag("pk") ? "pri" : "";
    // Default stays unset when the column declares none. SQLite returns the default as expression
    // text, so a text default keeps its quotes.
    if (const auto v = row.Get("dflt_value"); v && !v->IsNil()) field.Default = v->Val();
    fields.Set(field.Name, field);
  }
  return {fields, nullptr};
}

rt::Result<ydb::SqlResult> Driver::DoInsert(const rt::Context& ctx, const ydb::LinkPtr& link, std::string_view table,
                                            const rt::Slice<rt::AnyMap>& list, const ydb::DoInsertOption& option) {
  if (option.InsertOption == ydb::InsertOptionSave) {
    return {{}, yerror::NewCode(ycode::CodeNotSupported, "Save operation is not supported by sqlite driver")};
  }
  std::string_view word;
  if (option.InsertOption == ydb::InsertOptionReplace) {
    word = "INSERT OR REPLACE";
  } else if (option.InsertOption == ydb::InsertOptionIgnore) {
    word = "INSERT OR IGNORE";
  } else {
    return Core::DoInsert(ctx, link, table, list, option);
  }
  // One INSERT has a single column list, so rows with columns {a, b} and {a} cannot share a
  // statement.
  auto [groups, err] = ydb::detail::GroupRowsByColumns(*this, ctx, table, list);
  if (err) return {{}, err};
  const std::string quoted = QuotePrefixTableName(table);
  ydb::SqlResult out;
  for (const ydb::detail::InsertGroup& group : groups) {
    auto [result, gerr] = ydb::detail::InsertBatches(*db(), ctx, link, word, quoted, group, "", option.BatchCount);
    // A failing group ends the loop with its own result, not the running total; groups sent
    // earlier are not undone here.
    if (gerr) return {result, gerr};
    // Result is the last group's, while Affected adds up: groups of 2 and 3 affected rows report
    // 5.
    out.Result = result.Result;
    out.Affected += result.Affected;
  }
  return {out, nullptr};
}

void Init() {
  static std::once_flag once;
  // A second thread that arrives during registration waits until it is done.
  std::call_once(once, [] { ydb::RegisterDriver(rt::New<Driver>(), {"sqlite"}); });
}

}  // namespace sqlite
