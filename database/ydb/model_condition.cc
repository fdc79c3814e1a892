// The text of a model's reads: its conditions and trailing clauses, the
// select list and the statement of each query kind.
#include <algorithm>
#include <string>
#include <vector>

#include "database/ydb/db.h"
#include "database/ydb/model.h"
#include "database/ydb/model_text.h"
#include "errors/yerror/yerror.h"
#include "internal/rt/panic.h"
#include "internal/utils/text.h"
#include "util/yconv/yconv.h"

namespace ydb {

namespace {

bool hasAny(std::string_view s, std::string_view chars) { return s.find_first_of(chars) != std::string_view::npos; }

}  // namespace

// Builds the text after the table name in two parts, WHERE and the rest, with arguments in the
// order of their placeholders. A count leaves out LIMIT and OFFSET, which would otherwise apply to
// the single row of the count. limit1 matters only when the model has no limit of its own.
Model::conditionText Model::formatCondition(const rt::Context& ctx, bool limit1, bool isCountStatement) {
  conditionText out;
  const std::string autoPrefix = getAutoPrefix();
  if (!groupBy.empty()) out.conditionExtra = " GROUP BY " + groupBy;
  WhereText where = whereBuilder->Build();
  // A raw statement gets no soft-delete condition; its text is taken as the caller wrote it.
  const std::string softDeletingCondition = rawSql.empty() ? getConditionForSoftDeleting() : std::string();
  if (!rawSql.empty() && !where.sql.empty()) {
    // With "id=?" as the condition, "SELECT * FROM user WHERE age>10" continues with " AND id=?",
    // and "SELECT * FROM user" with " WHERE id=?".
    out.conditionWhere = (detail::containsFold(rawSql, " WHERE ") ? " AND " : " WHERE ") + where.sql;
  } else if (!unscoped && !softDeletingCondition.empty()) {
    // The brackets keep an OR together. In "a=1 OR b=2 AND deleted IS NULL" the AND binds first,
    // so deleted rows with a=1 would be returned.
    out.conditionWhere = where.sql.empty() ? " WHERE " + softDeletingCondition
                                           : " WHERE (" + where.sql + ") AND " + softDeletingCondition;
  } else if (!where.sql.empty()) {
    out.conditionWhere = " WHERE " + where.sql;
  }
  out.conditionArgs = std::move(where.args);
  if (!having.Empty()) {
    formatWhereHolderInput in;
    // having holds the condition first and, if given, its arguments second.
    in.holder.Where = having[0];
    if (having.Len() > 1) in.holder.Args = yconv::Interfaces(having[1]);
    in.holder.Prefix = autoPrefix;
    in.OmitNil = (option & optionOmitNilWhere) != 0;
    in.OmitEmpty = (option & optionOmitEmptyWhere) != 0;
    in.Schema = schema;
    in.Table = tables;
    WhereText h = formatWhereHolder(ctx, *db, in);
    if (!h.sql.empty()) {
      out.conditionExtra += " HAVING " + h.sql;
      // HAVING stands after WHERE in the text, so its arguments have to follow those of the WHERE
      // part.
      out.conditionArgs.Append(h.args);
    }
  }
  if (!orderBy.empty()) out.conditionExtra += " ORDER BY " + orderBy;
  if (!isCountStatement) {
    // A limit of 0 means none, and a negative start means that no start row was set: limit 10
    // gives " LIMIT 10", and with start 20 it gives " LIMIT 20,10".
    if (limit != 0) {
      out.conditionExtra += start < 0 ? " LIMIT " + std::to_string(limit)
                                      : " LIMIT " + std::to_string(start) + "," + std::to_string(limit);
    } else if (limit1) {
      out.conditionExtra += " LIMIT 1";
    }
    if (offset >= 0) out.conditionExtra += " OFFSET " + std::to_string(offset);
  }
  if (!lockInfo.empty()) out.conditionExtra += " " + lockInfo;
  return out;
}

std::string Model::getFieldsFiltered() {
  Core* core = db->GetCore();
  // Text with a bracket, dot or space is taken for an expression and passed on as written;
  // anything else, such as "id,name", is quoted.
  if (fieldsEx.empty()) return hasAny(fields, "(). ") ? fields : core->QuoteString(fields);
  const std::vector<std::string> excluded = utils::SplitAndTrim(fieldsEx, ",");
  std::vector<std::string> names;
  if (fields == "*") {
    // A space in the table text points to an alias or a join, where the columns of one table would
    // not be the whole list.
    if (tables.find(' ') != std::string::npos) rt::Throw(yerror::New("function FieldsEx supports only single table operations"));
    auto [columns, err] = TableFields(tablesInit);
    if (err) rt::Throw(err);
    if (columns.Len() == 0) rt::Throw(yerror::Newf("empty table fields for table \"%s\"", tables));
    std::vector<const TableField*> ordered;
    for (const auto& [name, field] : columns) ordered.push_back(&field);
    // Sorting by Index makes the select list follow the table's column order.
    std::sort(ordered.begin(), ordered.end(), [](const TableField* a, const TableField* b) { return a->Index < b->Index; });
    for (const TableField* f : ordered) names.push_back(f->Name);
  } else {
    for (std::string& item : utils::SplitAndTrim(fields, ",")) {
      // Only the part after the last dash is kept as the name: "x-name" becomes "name".
      const std::size_t dash = item.rfind('-');
      names.push_back(dash == std::string::npos ? std::move(item) : item.substr(dash + 1));
    }
  }
  std::string out;
  for (const std::string& name : names) {
    if (std::find(excluded.begin(), excluded.end(), name) != excluded.end()) continue;
    if (!out.empty()) out += ",";
    out += core->QuoteWord(name);
  }
  return out;
}

WhereText Model::getFormattedSqlAndArgs(const rt::Context& ctx, rt::Int queryType, bool limit1) {
  WhereText out;
  if (queryType == queryTypeCount) {
    std::string counted = "COUNT(1)";
    if (!fields.empty() && fields != "*") counted = "COUNT(" + distinct + fields + ")";
    // A raw statement is counted with its own conditions, so that a count
    // agrees with the rows its reads return.
    conditionText c = formatCondition(ctx, false, true);
    if (!rawSql.empty()) {
      out.sql = "SELECT " + counted + " FROM (" + rawSql + c.conditionWhere + c.conditionExtra + ") AS T";
    } else {
      out.sql = "SELECT " + counted + " FROM " + tables + c.conditionWhere + c.conditionExtra;
      // A grouped count returns one row per group. Counting those rows gives the number of groups:
      // three groups make three inner rows and the result 3.
      if (!groupBy.empty()) out.sql = "SELECT COUNT(1) FROM (" + out.sql + ") count_alias";
    }
    out.args = std::move(c.conditionArgs);
    return out;
  }
  conditionText c = formatCondition(ctx, limit1, false);
  if (!rawSql.empty()) {
    out.sql = rawSql + c.conditionWhere + c.conditionExtra;
  } else {
    out.sql = "SELECT " + distinct + getFieldsFiltered() + " FROM " + tables + c.conditionWhere + c.conditionExtra;
  }
  out.args = std::move(c.conditionArgs);
  return out;
}

}  // namespace ydb
