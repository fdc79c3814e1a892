// The table text of a model: alias and joins.
#include <string>
#include <vector>

#include "database/ydb/db.h"
#include "database/ydb/model.h"
#include "database/ydb/model_text.h"
#include "internal/utils/text.h"

namespace ydb {
namespace {

// Skips leading blanks and parentheses, then compares the first word without regard to case.
// "(SELECT id FROM t)" is a subquery; "user" is not, as no blank follows it.
bool isSubQuery(std::string_view s) {
  std::string trim_set(utils::DefaultTrimChars());
  trim_set += "()";
  const std::size_t from = s.find_first_not_of(trim_set);
  if (from == std::string_view::npos) return false;
  s = s.substr(from);
  const std::size_t blank = s.find(' ');
  if (blank == std::string_view::npos) return false;
  return utils::EqualFold(s.substr(0, blank), "select");
}

}  // namespace

rt::Ptr<Model> Model::As(std::string_view alias) {
  // With no table there is nothing to name, so the model is returned unchanged.
  if (tables.empty()) return rt::Ptr<Model>(shared_from_this());
  rt::Ptr<Model> m = getModel();
  if (!detail::containsFold(m->tables, " JOIN ")) {
    m->tables = utils::TrimRight(m->tables) + " AS " + std::string(alias);
    return m;
  }
  // The alias belongs to the table joined last: "a LEFT JOIN b ON (x)" with alias t becomes "a
  // LEFT JOIN b AS t ON (x)". If that last piece has no " ON", the text stays as it was.
  std::vector<std::string> pieces = utils::Split(m->tables, " JOIN ");
  std::string& last = pieces.back();
  // "(.+) ON" is greedy: the alias goes in front of the piece's last " ON".
  const std::size_t on = last.rfind(" ON");
  if (on != std::string::npos && on > 0) last.insert(on, " AS " + std::string(alias));
  std::string joined;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i) joined += " JOIN ";
    joined += pieces[i];
  }
  m->tables = std::move(joined);
  return m;
}

// The list's length decides its meaning: a table alone, a table and condition, or a table, alias
// and condition. An empty list adds no join.
rt::Ptr<Model> Model::doJoin(std::string_view op, const rt::Strings& tableAliasOn) {
  rt::Ptr<Model> m = getModel();
  if (tableAliasOn.Empty()) return m;
  Core* core = db->GetCore();
  const std::string& first = tableAliasOn[0];
  std::string target;
  if (isSubQuery(first)) {
    // A subquery must not be quoted or prefixed like a table name; it only gains parentheses if it
    // lacks the opening one.
    target = utils::Trim(first);
    if (!target.starts_with('(')) target = "(" + target + ")";
  } else {
    target = core->QuotePrefixTableName(first);
  }
  std::string clause = " " + std::string(op) + " JOIN " + target;
  if (tableAliasOn.Len() >= 3) {
    // The condition goes in as given, without quoting, and values after the third are not used.
    clause += " AS " + core->QuoteWord(tableAliasOn[1]) + " ON (" + tableAliasOn[2] + ")";
  } else if (tableAliasOn.Len() == 2) {
    clause += " ON (" + tableAliasOn[1] + ")";
  }
  // The clause is appended, so joins stand in the order they were called.
  m->tables += clause;
  return m;
}

rt::Ptr<Model> Model::LeftJoin(const rt::Strings& tableAliasOn) { return doJoin("LEFT", tableAliasOn); }
rt::Ptr<Model> Model::RightJoin(const rt::Strings& tableAliasOn) { return doJoin("RIGHT", tableAliasOn); }
rt::Ptr<Model> Model::InnerJoin(const rt::Strings& tableAliasOn) { return doJoin("INNER", tableAliasOn); }

// The ON text names the joined table as its JOIN clause does, prefix
// included, so that it names a table of the statement.
rt::Ptr<Model> Model::doJoinOnField(std::string_view op, std::string_view table, std::string_view field) {
  // The left side is tablesInit, which doJoin does not change, so a second join on a field still
  // refers to the model's first table. The table is passed on unquoted because doJoin quotes it.
  Core* core = db->GetCore();
  const std::string quoted_field = core->QuoteWord(field);
  const std::string on =
      tablesInit + "." + quoted_field + "=" + core->QuotePrefixTableName(table) + "." + quoted_field;
  return doJoin(op, rt::Strings{std::string(table), on});
}

rt::Ptr<Model> Model::LeftJoinOnField(std::string_view table, std::string_view field) {
  return doJoinOnField("LEFT", table, field);
}
rt::Ptr<Model> Model::RightJoinOnField(std::string_view table, std::string_view field) {
  return doJoinOnField("RIGHT", table, field);
}
rt::Ptr<Model> Model::InnerJoinOnField(std::string_view table, std::string_view field) {
  return doJoinOnField("INNER", table, field);
}

}  // namespace ydb
