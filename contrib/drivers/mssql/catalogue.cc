// Catalogue reads from SQL Server's system tables.
#include "contrib/drivers/mssql/mssql.h"
#include "contrib/drivers/mssql/statement_text.h"
#include "database/ydb/record.h"
#include "database/ydb/result.h"

namespace mssql {

namespace {

// The columns of the table named by the literal that ends the statement.
constexpr std::string_view kTableFieldsSql = R"(
SELECT a.name Field,
  CASE b.name
    WHEN 'datetime' THEN 'datetime'
    WHEN 'numeric' THEN b.name + '(' + convert(varchar(20), a.xprec) + ',' + convert(varchar(20), a.xscale) + ')'
    WHEN 'char' THEN b.name + '(' + convert(varchar(20), a.length)+ ')'
    WHEN 'varchar' THEN b.name + '(' + convert(varchar(20), a.length)+ ')'
    ELSE b.name + '(' + convert(varchar(20),a.length)+ ')'
  END AS Type,
  CASE WHEN a.isnullable=1 THEN 'YES' ELSE 'NO' end AS [Null],
  CASE WHEN exists (
    SELECT 1 FROM sysobjects WHERE xtype='PK' AND name IN (
      SELECT name FROM sysindexes WHERE indid IN (
        SELECT indid FROM sysindexkeys WHERE id = a.id AND colid=a.colid
      )
    )
  ) THEN 'PRI' ELSE '' END AS [Key],
  CASE WHEN COLUMNPROPERTY(a.id,a.name,'IsIdentity')=1 THEN 'auto_increment' ELSE '' END Extra,
  isnull(e.text,'') AS [Default],
  isnull(g.[value],'') AS [Comment]
FROM syscolumns a
  LEFT JOIN systypes b ON a.xtype=b.xtype AND a.xusertype=b.xusertype
  INNER JOIN sysobjects d ON a.id=d.id AND d.xtype='U' AND d.name<>'dtproperties'
  LEFT JOIN syscomments e ON a.cdefault=e.id
  LEFT JOIN sys.extended_properties g ON a.id=g.major_id AND a.colid=g.minor_id
  LEFT JOIN sys.extended_properties f ON d.id=f.major_id AND f.minor_id =0
WHERE d.name=)";

// Rows must arrive in column order, because a field's Index follows its row's place in the result.
constexpr std::string_view kTableFieldsOrder = " ORDER BY a.id,a.colorder";

std::string TableFieldsSql(std::string_view table) {
  // The layout's line breaks and indents are collapsed to single blanks once, on the first call,
  // and the text is then reused.
  static const std::string& head = *new std::string(CollapseBlanks(kTableFieldsSql));
  // The head ends in "d.name=", so the literal has to follow it directly: user gives
  // "d.name='user' ORDER BY a.id,a.colorder". A quote inside the name is doubled and stays part of
  // the literal.
  return head + TextLiteral(table) + std::string(kTableFieldsOrder);
}

}  // namespace

rt::Result<rt::Strings> Driver::Tables(const rt::Context& ctx, std::string_view schema) {
  // The type 'U' limits the list to user tables, and the order by name keeps it stable between
  // calls.
  auto [result, err] = ydb::CatalogueQuery(*this, ctx, schema,
                                           "SELECT NAME FROM SYSOBJECTS WHERE XTYPE='U' AND STATUS >= 0 ORDER BY NAME");
  if (err) return {{}, err};
  return {ydb::ValueTexts(result), nullptr};
}

rt::Result<ydb::TableFieldMap> Driver::TableFields(const rt::Context& ctx, std::string_view table,
                                                   std::string_view schema) {
  // The statement's aliases, such as Field, Type and Null, are the column names of the result
  // handed to ColumnListFields, so they belong to the contract with it. Type carries its size: a
  // varchar of length 20 reads "varchar(20)", a numeric with precision 10 and scale 2 reads
  // "numeric(10,2)", and datetime has none.
  auto [result, err] = ydb::CatalogueQuery(*this, ctx, schema, TableFieldsSql(table));
  if (err) return {{}, err};
  return {ydb::ColumnListFields(result), nullptr};
}

}  // namespace mssql
