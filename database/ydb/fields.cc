// Field selection of a model: the select list, the excluded columns, the
// aggregates and the texts of the table's columns.
#include <algorithm>
#include <string>
#include <vector>

#include "database/ydb/db.h"
#include "database/ydb/helpers.h"
#include "database/ydb/model.h"
#include "database/ydb/quote.h"
#include "errors/yerror/yerror.h"
#include "internal/reflection/reflection.h"
#include "internal/rt/panic.h"
#include "internal/utils/text.h"
#include "util/yconv/yconv.h"

namespace ydb {
namespace {

// The table's columns in column order.
std::vector<const TableField*> inColumnOrder(const TableFieldMap& columns) {
  // The pointers refer to entries of the map passed in, so that map must outlive the result and
  // stay unchanged meanwhile.
  std::vector<const TableField*> ordered;
  ordered.reserve(columns.Len());
  for (const auto& [name, field] : columns) ordered.push_back(&field);
  std::sort(ordered.begin(), ordered.end(), [](const TableField* a, const TableField* b) { return a->Index < b->Index; });
  return ordered;
}

}  // namespace

// An empty out stands for "nothing written yet", so leading empty names leave no comma: {"", "id"}
// gives "id".
std::string Model::joinFields(const rt::Strings& names) {
  std::string out;
  for (const std::string& n : names) {
    if (!out.empty()) out += ",";
    out += n;
  }
  return out;
}

// Turns loosely written names into the table's own column names, splitting comma lists on the way.
// A column's exact name is kept, a loose one such as "NickName" becomes "nickname", and filter
// decides about a name that matches no column: dropped when true, kept as written when false.
rt::Strings Model::mappingAndFilterToTableFields(std::string_view table, const rt::Strings& fields, bool filter) {
  auto [columns, err] = TableFields(table);
  // Without a column list there is nothing to map to, so the names go back as given, neither split
  // nor filtered, even when filter is true.
  if (err || columns.Len() == 0) return fields;
  const std::vector<const TableField*> ordered = inColumnOrder(columns);
  rt::Strings out;
  for (const std::string& given : fields) {
    for (std::string item : utils::SplitAndTrim(given, ",")) {
      // Text that the pattern does not accept as a name, and dotted names such as u.id, pass even
      // when filter is true, because they cannot be compared with a bare column name.
      if (columns.Contains(item) || !matchRegularFieldNameRegPattern(item) || item.find('.') != std::string::npos) {
        out.Append(std::move(item));
        continue;
      }
      // The search goes in column order, so when two columns both match loosely the one with the
      // lower Index is taken on every run.
      const auto found = std::find_if(ordered.begin(), ordered.end(), [&](const TableField* f) {
        return utils::EqualFoldWithoutChars(f->Name, item);
      });
      if (found != ordered.end()) {
        out.Append((*found)->Name);
      } else if (!filter) {
        out.Append(std::move(item));
      }
    }
  }
  return out;
}

// The number and kind of the values decide how strict the mapping is. Several values, a list, a
// record or a map drop unknown names, while a single text keeps them: Fields("x", "y") selects
// nothing, but Fields("id, unknown") keeps both items.
rt::Strings Model::getFieldsFrom(const rt::AnyList& values) {
  if (values.Empty()) return {};
  if (values.Len() >= 2) return mappingAndFilterToTableFields(tablesInit, yconv::Strings(rt::Any(values)), true);
  const rt::Any& v = values[0];
  if (const auto* text = v.As<std::string>()) return mappingAndFilterToTableFields(tablesInit, {*text}, false);
  // Raw text skips the mapping, so commas and function calls inside it are neither split nor
  // matched.
  if (const auto* raw = v.As<ydb::Raw>()) return {raw->v};
  // A null pointer fails this test and goes on to the switch below, so it is not dereferenced
  // here.
  if (const auto* ref = v.As<rt::Ptr<ydb::Raw>>(); ref && *ref) return {(*ref)->v};
  switch (reflection::OriginValueAndKind(v).OriginKind) {
    case rt::Kind::Slice:
    case rt::Kind::Array:
      return mappingAndFilterToTableFields(tablesInit, yconv::Strings(v), true);
    case rt::Kind::Struct:
    case rt::Kind::Map:
      return mappingAndFilterToTableFields(tablesInit, getFieldsFromStructOrMap(v), true);
    default:
      return mappingAndFilterToTableFields(tablesInit, {yconv::String(v)}, false);
  }
}

namespace {
// Appends text to target after a comma, "*" counting as nothing when star.
void appendList(std::string& target, const std::string& text, bool star) {
  // "*" means that no field has been chosen yet. Clearing it makes "*" plus "id" into "id" and not
  // "*,id"; the exclusion list passes star as false because it does not start from "*".
  if (star && target == "*") target.clear();
  if (!target.empty()) target += ",";
  target += text;
}
}  // namespace

// Empty text returns this same model without calling getModel. Otherwise the change goes to the
// model getModel returns, which need not be this one, so callers must go on with the returned
// pointer.
rt::Ptr<Model> Model::appendFieldsByStr(const std::string& text) {
  if (text.empty()) return rt::Ptr<Model>(shared_from_this());
  rt::Ptr<Model> m = getModel();
  appendList(m->fields, text, true);
  return m;
}

rt::Ptr<Model> Model::appendFieldsExByStr(const std::string& text) {
  if (text.empty()) return rt::Ptr<Model>(shared_from_this());
  rt::Ptr<Model> m = getModel();
  appendList(m->fieldsEx, text, false);
  return m;
}

// Only the names this call adds get the prefix, so an entry is never
// prefixed twice and a safe model is left as it is.
rt::Ptr<Model> Model::doFieldsPrefix(std::string_view prefix, bool excluded, const rt::AnyList& values) {
  rt::Strings names = getFieldsFrom(values);
  for (std::string& n : names) n = std::string(prefix) + "." + n;
  // When the mapping leaves no names, the text is empty and the model comes back unchanged.
  const std::string text = joinFields(names);
  return excluded ? appendFieldsExByStr(text) : appendFieldsByStr(text);
}

// Quotes the column and the alias, then adds the item without the column mapping, so a loosely
// written column name is not corrected here. With backtick quoting, "id" and "total" under COUNT
// give COUNT(`id`) AS `total`.
rt::Ptr<Model> Model::doAggregate(std::string_view function, std::string_view column, std::string_view as) {
  Core* core = db->GetCore();
  std::string item = std::string(function) + "(" + core->QuoteWord(column) + ")";
  if (!as.empty()) item += " AS " + core->QuoteWord(as);
  return appendFieldsByStr(item);
}

rt::Ptr<Model> Model::FieldCount(std::string_view column, std::string_view as) { return doAggregate("COUNT", column, as); }
rt::Ptr<Model> Model::FieldSum(std::string_view column, std::string_view as) { return doAggregate("SUM", column, as); }
rt::Ptr<Model> Model::FieldMin(std::string_view column, std::string_view as) { return doAggregate("MIN", column, as); }
rt::Ptr<Model> Model::FieldMax(std::string_view column, std::string_view as) { return doAggregate("MAX", column, as); }
rt::Ptr<Model> Model::FieldAvg(std::string_view column, std::string_view as) { return doAggregate("AVG", column, as); }

std::string Model::GetFieldsStr(std::string_view prefix) { return GetFieldsExStr({}, prefix); }

// Raises both when the columns cannot be read and when the table has none, so the caller gets a
// text or no return at all. The excluded names are trimmed but must match a column exactly; the
// loose matching of Fields does not apply.
std::string Model::GetFieldsExStr(std::string_view fieldsExText, std::string_view prefix) {
  auto [columns, err] = TableFields(tablesInit);
  if (err) rt::Throw(err);
  if (columns.Len() == 0) rt::Throw(yerror::Newf("empty table fields for table \"%s\"", tables));
  const std::vector<std::string> left_out = utils::SplitAndTrim(fieldsExText, ",");
  std::string out;
  for (const TableField* field : inColumnOrder(columns)) {
    if (std::find(left_out.begin(), left_out.end(), field->Name) != left_out.end()) continue;
    if (!out.empty()) out += ",";
    // The prefix is put in front without a dot, so it must bring its own: "u." and id give u.id,
    // but "u" would give uid.
    out += std::string(prefix) + field->Name;
  }
  // Quoting comes last and takes the whole list at once, turning u.id,u.nickname into
  // `u`.`id`,`u`.`nickname` where the quote character is a backtick.
  return db->GetCore()->QuoteString(out);
}

// An error comes back in the result here, whereas GetFieldsExStr raises it.
rt::Result<bool> Model::HasField(std::string_view field) {
  return db->GetCore()->HasField(GetCtx(), tablesInit, field, schema);
}

}  // namespace ydb
