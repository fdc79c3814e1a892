// Catalogue reads from the user's own tables.
#include "contrib/drivers/mssql/statement_text.h"
#include "contrib/drivers/oracle/oracle.h"
#include "database/ydb/record.h"
#include "database/ydb/result.h"
#include "text/ystr/ystr.h"

namespace oracle {

namespace {

// The columns of the table named by the literal between the two parts.
constexpr std::string_view kTableFieldsSql = R"(
SELECT COLUMN_NAME AS FIELD,
  CASE
    WHEN (DATA_TYPE='NUMBER' AND NVL(DATA_SCALE,0)=0) THEN 'INT'||'('||DATA_PRECISION||','||DATA_SCALE||')'
    WHEN (DATA_TYPE='NUMBER' AND NVL(DATA_SCALE,0)>0) THEN 'FLOAT'||'('||DATA_PRECISION||','||DATA_SCALE||')'
    WHEN DATA_TYPE='FLOAT' THEN DATA_TYPE||'('||DATA_PRECISION||','||DATA_SCALE||')'
    ELSE DATA_TYPE||'('||DATA_LENGTH||')'
  END AS TYPE,NULLABLE
FROM USER_TAB_COLUMNS
WHERE TABLE_NAME = )";

// The leading blank keeps ORDER apart from the literal before it. The order matters because
// TableFields numbers the columns as the rows arrive.
constexpr std::string_view kTableFieldsOrder = " ORDER BY COLUMN_ID";

// Oracle keeps unquoted names in upper case, so "actor" is looked up as 'ACTOR'; a table created
// with a quoted lower-case name isn't found this way. The head is built once and never destroyed,
// so it stays valid during program exit.
std::string TableFieldsSql(std::string_view table) {
  static const std::string& head = *new std::string(mssql::CollapseBlanks(kTableFieldsSql) + " ");
  return head + mssql::TextLiteral(ystr::ToUpper(table)) + std::string(kTableFieldsOrder);
}

}  // namespace

// The schema argument is ignored: USER_TABLES lists only the tables of the connected user.
rt::Result<rt::Strings> Driver::Tables(const rt::Context& ctx, std::string_view) {
  auto [result, err] = db()->DoQuery(ctx, nullptr, "SELECT TABLE_NAME FROM USER_TABLES ORDER BY TABLE_NAME");
  if (err) return {{}, err};
  return {ydb::ValueTexts(result), nullptr};
}

rt::Result<ydb::TableFieldMap> Driver::TableFields(const rt::Context& ctx, std::string_view table,
                                                   std::string_view schema) {
  auto [result, err] = ydb::CatalogueQuery(*this, ctx, schema, TableFieldsSql(table));
  if (err) return {{}, err};
  ydb::TableFieldMap fields = ydb::TableFieldMap::Make();
  rt::Int index = 0;
  for (const ydb::Record& row : result) {
    ydb::TableField f{};
    // Counts from 0 in the query's COLUMN_ID order, not from the dictionary's own number.
    f.Index = index++;
    f.Name = ydb::ColumnText(row, "FIELD");
    f.Type = ydb::ColumnText(row, "TYPE");
    f.Null = ydb::ColumnText(row, "NULLABLE") == "Y";
    fields.Set(f.Name, f);
  }
  return {fields, nullptr};
}

}  // namespace oracle
