/*
 * Helpers for drivers: registration under several names, pool opening with a descriptive error,
 * and conversion of catalogue rows into texts or column descriptions. Query and connection errors
 * are returned to the caller, while absent values in a row become empty strings.
 */
#include "database/ydb/driver_conventions.h"

#include "database/ysql/pool.h"
#include "util/yconv/yconv.h"
#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "internal/rt/format.h"

namespace ydb {

// Register wraps on each call, so the names get separate wrappers around the same driver.
void RegisterDriver(const rt::Ptr<Driver>& driver, std::initializer_list<std::string_view> names) {
  for (std::string_view name : names) Register(name, driver);
}

// User u, protocol tcp, host h, port 1 and name d give "u@tcp(h:1)/d". Other node settings stay
// out of the text.
std::string FilteredNodeLink(const ConfigNode& node) {
  return rt::Sprintf("%s@%s(%s:%s)/%s", node.User, node.Protocol, node.Host, node.Port, node.Name);
}

rt::error OpenFailedError(std::string_view wireName, std::string_view shownSource, const rt::error& err) {
  return yerror::WrapCodef(ycode::CodeDbOperationError, err, R"(sql.Open failed for driver "%s" by source "%s")",
                           wireName, shownSource);
}

// The pool connects with source, while this function's own error text quotes shownSource.
rt::Result<PoolPtr> OpenPool(std::string_view wireName, const std::string& source, std::string_view shownSource) {
  auto [pool, err] = ysql::Pool::Open(std::string(wireName), source);
  if (err) return {nullptr, OpenFailedError(wireName, shownSource, err)};
  return {std::move(pool), nullptr};
}

rt::Result<Result> CatalogueQuery(Core& core, const rt::Context& ctx, std::string_view schema, std::string_view sql) {
  auto [link, err] = core.SlaveLink(schema);
  if (err) return {{}, err};
  return core.db()->DoQuery(ctx, link, sql);
}

// Rows are flattened in order: two rows of two values give four texts, and a null value keeps its
// place as an empty string.
rt::Strings ValueTexts(const Result& result) {
  rt::Strings texts;
  for (const Record& row : result) {
    for (std::size_t i = 0; i < row.Len(); ++i) texts.Append(row.Value(i) ? row.Value(i)->String() : std::string());
  }
  return texts;
}

std::string ColumnText(const Record& row, std::string_view column) {
  const rt::Ptr<yvar::Var> v = row.Get(column);
  return v ? v->String() : std::string();
}

TableFieldMap ColumnListFields(const Result& rows) {
  TableFieldMap fields = TableFieldMap::Make();
  rt::Int index = 0;
  for (const Record& row : rows) {
    TableField f{};
    // Counts rows from 0, preserving the column order independently of the map.
    f.Index = index++;
    f.Name = ColumnText(row, "Field");
    f.Type = ColumnText(row, "Type");
    f.Null = yconv::Bool(rt::Any(ColumnText(row, "Null")));
    f.Key = ColumnText(row, "Key");
    // Without a value here, Default keeps its initial state instead of becoming an empty string.
    if (const rt::Ptr<yvar::Var> d = row.Get("Default")) f.Default = d->Val();
    f.Extra = ColumnText(row, "Extra");
    f.Comment = ColumnText(row, "Comment");
    fields.Set(f.Name, f);
  }
  return fields;
}

}  // namespace ydb
