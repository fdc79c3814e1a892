/*
 * Reads table names and column descriptions from ClickHouse's system tables. Both methods quote
 * the names into the query text, run it through ydb::CatalogueQuery and build their result row by
 * row; a query error is returned with an empty result. TableFields may ask twice: if the server
 * does not know the position column, it repeats the query without it and numbers the rows itself.
 */
#include "contrib/drivers/clickhouse/clickhouse.h"
#include "database/ydb/record.h"
#include "database/ydb/result.h"
#include "database/ysql/clickhouse_literal.h"
#include "database/ysql/errors.h"
#include "errors/yerror/yerror.h"

namespace clickhouse {

namespace {

constexpr std::string_view kColumns =
    "name,position,default_expression,comment,type,is_in_partition_key,is_in_sorting_key,is_in_primary_key,"
    "is_in_sampling_key";
// Servers before 19 have no position column.
constexpr std::string_view kColumnsWithoutPosition =
    "name,default_expression,comment,type,is_in_partition_key,is_in_sorting_key,is_in_primary_key,"
    "is_in_sampling_key";
constexpr std::string_view kNullable = "Nullable(";

std::string ColumnsSql(std::string_view columns, std::string_view table, std::string_view database) {
  return "select " + std::string(columns) + " from `system`.columns c where `table` = " + ysql::ClickhouseQuote(table) +
         " and database = " + ysql::ClickhouseQuote(database);
}

bool UnknownPosition(const rt::error& err) {
  if (!err) return false;
  // The commit step wraps the adapter's error.
  const auto* server = yerror::Cause(err).As<ysql::ServerError>();
  // Code 47 alone is not enough: the message must mention position too, or the error is returned
  // without a second query.
  return server != nullptr && server->Code() == 47 && server->Message().find("position") != std::string::npos;
}

std::string Text(const ydb::Record& row, std::string_view column) {
  const rt::Ptr<yvar::Var> v = row.Get(column);
  return v ? v->String() : std::string();
}

ydb::TableField FieldOf(const ydb::Record& row) {
  ydb::TableField f{};
  f.Name = Text(row, "name");
  f.Type = Text(row, "type");
  const std::string_view type = f.Type;
  const std::size_t close = type.rfind(')');
  // For Nullable(Decimal(10,2)) the last closing parenthesis matches the first opening one, which
  // leaves Decimal(10,2). Requiring close >= kNullable.size() keeps the length computed below from
  // wrapping under zero.
  if (type.substr(0, kNullable.size()) == kNullable && close != std::string_view::npos && close >= kNullable.size()) {
    // type is a view into f.Type, so the inner text is built as a separate string first; type must
    // not be used after this assignment.
    f.Type = std::string(type.substr(kNullable.size(), close - kNullable.size()));
    f.Null = true;
  }
  if (const rt::Ptr<yvar::Var> d = row.Get("default_expression"); d) f.Default = d->Val();
  f.Comment = Text(row, "comment");
  return f;
}

}  // namespace

rt::Result<rt::Strings> Driver::Tables(const rt::Context& ctx, std::string_view schema) {
  const std::string sql = "select name from `system`.tables where database = " + ysql::ClickhouseQuote(NodeDatabase());
  auto [result, err] = ydb::CatalogueQuery(*this, ctx, schema, sql);
  if (err) return {{}, err};
  rt::Strings names;
  for (const ydb::Record& row : result) names.Append(Text(row, "name"));
  return {names, nullptr};
}

rt::Result<ydb::TableFieldMap> Driver::TableFields(const rt::Context& ctx, std::string_view table,
                                                   std::string_view schema) {
  // The schema argument wins over GetSchema, and NodeDatabase serves when both are empty.
  std::string database = GetSchema();
  if (database.empty()) database = NodeDatabase();
  if (!schema.empty()) database = std::string(schema);
  rt::Result<ydb::Result> read = ydb::CatalogueQuery(*this, ctx, database, ColumnsSql(kColumns, table, database));
  // Kept in a variable because the second query overwrites read, and the loop must know which
  // query gave the rows.
  const bool counted = UnknownPosition(read.err);
  if (counted) read = ydb::CatalogueQuery(*this, ctx, database, ColumnsSql(kColumnsWithoutPosition, table, database));
  if (read.err) return {{}, read.err};
  const ydb::Result& result = read.value;
  ydb::TableFieldMap fields = ydb::TableFieldMap::Make();
  std::int64_t first = 0;
  std::int64_t order = 0;
  for (const ydb::Record& row : result) {
    ydb::TableField f = FieldOf(row);
    if (counted) {
      f.Index = rt::Int(order++);
    } else {
      const rt::Ptr<yvar::Var> p = row.Get("position");
      const std::int64_t position = p ? p->Int64() : 0;
      // The first row shows where the server starts counting: positions 1, 2, 3 become 0, 1, 2,
      // while 0, 1, 2 are kept.
      if (order++ == 0) first = position;
      f.Index = rt::Int(first != 0 ? position - 1 : position);
    }
    fields.Set(f.Name, f);
  }
  return {fields, nullptr};
}

}  // namespace clickhouse
