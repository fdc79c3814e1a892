#include <cctype>

#include "contrib/drivers/pgsql/pgsql.h"
#include "database/ydb/record.h"
#include "database/ydb/result.h"

namespace pgsql {

namespace {

// The statement with every run of blanks, tabs and line breaks made one
// blank, trimmed.
std::string Collapse(std::string_view sql) {
  std::string out;
  for (char c : sql) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += c;
    }
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// name as a quoted text literal: apostrophes doubled; with a backslash, in
// the E'' form with backslashes doubled too, so that the literal means the
// name whatever standard_conforming_strings says.
std::string Literal(std::string_view name) {
  const bool escaped = name.find('\\') != std::string_view::npos;
  std::string out = escaped ? "E'" : "'";
  for (char c : name) {
    if (c == '\'' || (escaped && c == '\\')) out += c;
    out += c;
  }
  out += '\'';
  return out;
}

std::string TablesSql(std::string_view ns) {
  return Collapse(R"(
    SELECT c.relname
    FROM pg_class c
    INNER JOIN pg_namespace n ON c.relnamespace = n.oid
    WHERE n.nspname = )" + Literal(ns) + R"(
      AND c.relkind IN ('r', 'p')
      AND c.relpartbound IS NULL
    ORDER BY c.relname)");
}

// Only the primary key marks a column "pri", and only the columns of the
// table in the namespace count.
std::string TableFieldsSql(std::string_view table, std::string_view ns) {
  return Collapse(R"(
    SELECT a.attname AS field, t.typname AS type,a.attnotnull as null,
      (case when d.contype is not null then 'pri' else '' end) as key
      ,ic.column_default as default_value,b.description as comment
      ,coalesce(character_maximum_length, numeric_precision, -1) as length
      ,numeric_scale as scale
    FROM pg_attribute a
      left join pg_class c on a.attrelid = c.oid
      left join pg_namespace n on c.relnamespace = n.oid
      left join pg_constraint d on d.conrelid = c.oid and a.attnum = d.conkey[1] and d.contype = 'p'
      left join pg_description b ON a.attrelid=b.objoid AND a.attnum = b.objsubid
      left join pg_type t ON a.atttypid = t.oid
      left join information_schema.columns ic on ic.column_name = a.attname and ic.table_name = c.relname
        and ic.table_schema = n.nspname
    WHERE c.relname = )" + Literal(table) + R"( and n.nspname = )" + Literal(ns) + R"(
      and a.attisdropped is false and a.attnum > 0
    ORDER BY a.attnum)");
}

}  // namespace

std::string Driver::NamespaceOf(std::string_view schema) {
  if (!schema.empty()) return std::string(schema);
  const std::string ns = GetConfig().Namespace;
  return ns.empty() ? "public" : ns;
}

rt::Result<rt::Strings> Driver::Tables(const rt::Context& ctx, std::string_view schema) {
  auto [result, err] = ydb::CatalogueQuery(*this, ctx, schema, TablesSql(NamespaceOf(schema)));
  if (err) return {{}, err};
  return {ydb::ValueTexts(result), nullptr};
}

rt::Result<ydb::TableFieldMap> Driver::TableFields(const rt::Context& ctx, std::string_view table,
                                                   std::string_view schema) {
  auto [result, err] = ydb::CatalogueQuery(*this, ctx, schema, TableFieldsSql(table, NamespaceOf({})));
  if (err) return {{}, err};
  ydb::TableFieldMap fields = ydb::TableFieldMap::Make();
  rt::Int index = 0;
  for (const ydb::Record& row : result) {
    const std::string name = ydb::ColumnText(row, "field");
    if (fields.Contains(name)) continue;
    ydb::TableField f{};
    f.Index = index++;
    f.Name = name;
    f.Type = ydb::ColumnText(row, "type");
    rt::Ptr<yvar::Var> not_null = row.Get("null");
    f.Null = !(not_null && not_null->Bool());
    f.Key = ydb::ColumnText(row, "key");
    if (rt::Ptr<yvar::Var> d = row.Get("default_value"); d && !d->IsNil()) f.Default = d->Val();
    f.Comment = ydb::ColumnText(row, "comment");
    fields.Set(name, f);
  }
  return {fields, nullptr};
}

}  // namespace pgsql
