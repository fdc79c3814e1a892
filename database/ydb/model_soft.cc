// Soft time of a model: the created-, updated- and deleted-time columns of
// a table and the condition that hides soft-deleted rows.
#include <algorithm>
#include <string>
#include <vector>

#include "database/ydb/db.h"
#include "database/ydb/model.h"
#include "database/ydb/model_text.h"
#include "internal/utils/text.h"
#include "text/yregex/yregex.h"
#include "text/ystr/ystr.h"

namespace ydb {
namespace {

const rt::Strings& createdFiledNames() {
  static const rt::Strings* names = new rt::Strings{"created_at", "create_at"};
  return *names;
}
const rt::Strings& updatedFiledNames() {
  static const rt::Strings* names = new rt::Strings{"updated_at", "update_at"};
  return *names;
}
const rt::Strings& deletedFiledNames() {
  static const rt::Strings* names = new rt::Strings{"deleted_at", "delete_at"};
  return *names;
}

// The column of the table named like one of the names, tried in order:
// exactly, else ignoring letter case and characters other than letters
// and digits (columns tried in column order).
std::string matchColumn(const TableFieldMap& columns, const rt::Strings& names) {
  std::vector<const TableField*> ordered;
  for (const auto& [name, field] : columns) ordered.push_back(&field);
  std::sort(ordered.begin(), ordered.end(), [](const TableField* a, const TableField* b) { return a->Index < b->Index; });
  for (const std::string& name : names) {
    if (columns.Contains(name)) return name;
    for (const TableField* f : ordered) {
      if (utils::EqualFoldWithoutChars(f->Name, name)) return f->Name;
    }
  }
  return {};
}

}  // namespace

std::string Model::QuoteWord(std::string_view s) { return db->GetCore()->QuoteWord(s); }

std::string Model::getSoftFieldName(std::string_view schemaName, std::string_view table,
                                    std::string ConfigNode::*configured,
                                    const rt::Strings& defaults) {
  const ConfigNode node = db->GetConfig();
  if (node.TimeMaintainDisabled) return {};
  if (table.empty()) table = tablesInit;
  auto [columns, err] = TableFields(table, schemaName);
  if (err || columns.Len() == 0) return {};
  const std::string& name = node.*configured;
  return matchColumn(columns, name.empty() ? defaults : rt::Strings{name});
}

std::string Model::getSoftFieldNameCreated(std::string_view schemaName, std::string_view table) {
  return getSoftFieldName(schemaName, table, &ConfigNode::CreatedAt, createdFiledNames());
}

std::string Model::getSoftFieldNameUpdated(std::string_view schemaName, std::string_view table) {
  return getSoftFieldName(schemaName, table, &ConfigNode::UpdatedAt, updatedFiledNames());
}

std::string Model::getSoftFieldNameDeleted(std::string_view schemaName, std::string_view table) {
  return getSoftFieldName(schemaName, table, &ConfigNode::DeletedAt, deletedFiledNames());
}

// "<table or alias>.<deleted column> IS NULL" of one table text such as
// "`db`.`user` AS `u`"; empty when the table has no deleted-time column.
std::string Model::getConditionOfTableStringForSoftDeleting(std::string_view tableText) {
  const std::vector<std::string> words = utils::SplitAndTrim(tableText, " ");
  if (words.empty()) return {};
  const auto [left, right] = db->GetChars();
  const std::string quotes = left + right;
  const std::vector<std::string> names = utils::SplitAndTrim(words[0], ".");
  if (names.empty()) return {};
  const std::string table = names.size() >= 2 ? names[1] : names[0];
  const std::string schemaName = names.size() >= 2 ? ystr::Trim(names[0], quotes) : std::string();
  const std::string column = getSoftFieldNameDeleted(schemaName, table);
  if (column.empty()) return {};
  const std::string& qualifier = words.size() >= 3 ? words[2] : words.size() == 2 ? words[1] : table;
  return QuoteWord(qualifier) + "." + QuoteWord(column) + " IS NULL";
}

std::string Model::getConditionForSoftDeleting() {
  if (unscoped) return {};
  std::vector<std::string> conditions;
  auto add = [&](std::string_view tableText) {
    std::string c = getConditionOfTableStringForSoftDeleting(tableText);
    if (!c.empty()) conditions.push_back(std::move(c));
  };
  bool collected = false;
  if (tables.find(" JOIN ") != std::string::npos) {
    // A join written without a word before JOIN still names its main table.
    auto [main, merr] = yregex::MatchString(R"((.+?) (?:[A-Z]+ )?JOIN)", tables);
    if (!merr && main.Len() >= 2) {
      add(main[1]);
      collected = true;
    }
    auto [joined, jerr] = yregex::MatchAllString(R"(JOIN ([^()]+?) ON)", tables);
    if (!jerr) {
      for (const rt::Strings& match : joined) {
        add(match[1]);
        collected = true;
      }
    }
  }
  if (!collected && tables.find(',') != std::string::npos) {
    for (const std::string& part : utils::SplitAndTrim(tables, ",")) add(part);
  }
  if (!conditions.empty()) return ystr::Join(rt::Strings(conditions.begin(), conditions.end()), " AND ");
  const std::string column = getSoftFieldNameDeleted({}, tablesInit);
  return column.empty() ? std::string() : QuoteWord(column) + " IS NULL";
}

}  // namespace ydb
