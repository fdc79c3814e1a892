// The attributes a model's with-loading chooses and the query of their
// related rows.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "database/ydb/db.h"
#include "database/ydb/relation.h"
#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "internal/utils/text.h"

namespace ydb {
namespace {

// A type name without the marks of references and lists, so that a
// record, a reference, a list and a list of references to it are alike.
std::string bareTypeName(const rt::Type* t) { return utils::Trim(t->name, "*[]"); }

rt::Result<std::vector<ystructs::Field>> attributesOf(const rt::Type* record) {
  return ystructs::Fields(
      {.Pointer = ystructs::Object(rt::Value::Zero(record)), .RecursiveOption = ystructs::RecursiveOptionEmbeddedNoTag});
}

}  // namespace

rt::Result<std::vector<withAttribute>> withAttributesOf(const Model& m, const rt::Type* record) {
  std::vector<withAttribute> out;
  if (!m.withAll && m.withArray.Empty()) return {out, nullptr};
  std::vector<std::string> chosen;
  if (!m.withAll) {
    for (const rt::Any& object : m.withArray) {
      auto [type, err] = ystructs::StructType(object);
      if (err) return {{}, err};
      chosen.push_back(bareTypeName(type.get()));
    }
  }
  auto [fields, err] = attributesOf(record);
  if (err) return {{}, err};
  for (ystructs::Field& field : fields) {
    if (!field.IsExported()) continue;
    parseWithTagInFieldStructOutput tag = parseWithTagInFieldStruct(field.Tag("orm"));
    if (tag.With.empty()) continue;
    if (!m.withAll && std::find(chosen.begin(), chosen.end(), bareTypeName(field.Type().get())) == chosen.end()) {
      continue;
    }
    auto [source, target] = withRelationPair(tag.With);
    if (source.empty()) {
      return {{}, yerror::NewCodef(ycode::CodeInvalidParameter,
                                   "the with tag \"%s\" of attribute \"%s.%s\" names no related column",
                                   tag.With, record->name, field.Name())};
    }
    out.push_back({std::move(field), std::move(tag), std::move(source), std::move(target)});
  }
  return {out, nullptr};
}

std::string matchingAttrName(const rt::Type* record, std::string_view name) {
  for (const rt::StructField& f : record->fields) {
    if (f.IsExported() && f.name == name) return f.name;
  }
  auto [fields, err] = attributesOf(record);
  if (err) return {};
  for (const ystructs::Field& field : fields) {
    if (field.IsExported() && utils::EqualFoldWithoutChars(field.Name(), name)) return field.Name();
  }
  return {};
}

rt::Result<rt::Ptr<Model>> relatedModel(Model& m, const withAttribute& attr, const rt::Any& keys) {
  auto [type, err] = ystructs::StructType(attr.field.Value);
  if (err) return {nullptr, err};
  // The table is named by a record of the related type, which a nil
  // reference or an empty list of the attribute stands for.
  rt::Ptr<Model> related = m.db->GetCore()->With({rt::Value::Zero(type.get()).Interface()});
  // Inside a transaction the related rows are read in it, so that they
  // include what it has written.
  if (m.tx) related = related->TX(m.tx);
  related->Hook(m.hookHandler);
  if (m.withAll) {
    related->WithAll();
  } else {
    related->With(m.withArray);
  }
  if (!attr.tag.Where.empty()) related->Where(rt::Any(attr.tag.Where));
  if (!attr.tag.Order.empty()) related->Order(attr.tag.Order);
  // A named cache entry belongs to the statement it was named for.
  if (m.cacheEnabled && m.cacheOption.Name.empty()) related->Cache(m.cacheOption);
  related->Fields(rt::Any(type.FieldKeys()));
  related->Where(rt::Any(attr.relatedSourceName), keys);
  return {related, nullptr};
}

}  // namespace ydb
