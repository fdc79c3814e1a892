// With-loading of the attributes that With or WithAll chose: one related
// query per attribute, for a record with its key, for a list with the keys
// of all its elements.
#include <string>
#include <vector>

#include "database/ydb/relation.h"
#include "database/ysql/errors.h"
#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "util/yutil/yutil.h"

namespace ydb {
namespace {

// The value the target refers to, references followed; invalid for a nil
// one.
rt::Value referred(const yconv::Pointer& p) {
  rt::Value v;
  if (p.value().IsValid()) {
    v = p.value();
  } else if (!p.any().IsNil()) {
    v = rt::Value::Of(p.any());
  }
  while (v.IsValid() && (v.kind() == rt::Kind::Ptr || v.kind() == rt::Kind::Interface)) {
    if (v.IsNil()) return {};
    v = v.Elem();
  }
  return v;
}

const rt::Type* recordOf(const rt::Type* t) {
  while (t->kind == rt::Kind::Ptr) t = t->elem;
  return t;
}

// Scans the related rows into one attribute: every row into a list, the
// first into a record or what a reference refers to.
rt::error scanInto(Model& related, const rt::Value& attr) {
  if (attr.kind() != rt::Kind::Slice && attr.kind() != rt::Kind::Array) return related.Scan(yconv::Pointer(attr));
  auto [rows, err] = related.All();
  if (err) return err;
  std::vector<const Record*> records;
  records.reserve(rows.Rows().size());
  for (const Record& row : rows) records.push_back(&row);
  if (rt::error ferr = fillRecords(attr, records)) return ferr;
  return related.doWithScanStructs(yconv::Pointer(attr));
}

rt::error ignoringNoRows(rt::error err) { return err == ysql::ErrNoRows() ? nullptr : err; }

}  // namespace

rt::error Model::doWithScanStruct(const yconv::Pointer& pointer) {
  if (!withAll && withArray.Empty()) return nullptr;
  const rt::Value record = referred(pointer);
  if (!record.IsValid() || record.kind() != rt::Kind::Struct) return nullptr;
  auto [attrs, err] = withAttributesOf(*this, record.type());
  if (err) return err;
  for (const withAttribute& attr : attrs) {
    const std::string keyName = matchingAttrName(record.type(), attr.relatedTargetName);
    if (keyName.empty()) {
      return yerror::NewCodef(ycode::CodeInvalidParameter,
                              "cannot find the target related value of name \"%s\" in with tag \"%s\" for attribute "
                              "\"%s.%s\"",
                              attr.relatedTargetName, attr.tag.With, record.type()->name, attr.field.Name());
    }
    auto [related, rerr] = relatedModel(*this, attr, record.FieldByName(keyName).Interface());
    if (rerr) return rerr;
    if (rt::error serr = ignoringNoRows(scanInto(*related, record.FieldByIndex(attr.field.Field.Index)))) {
      return serr;
    }
  }
  return nullptr;
}

rt::error Model::doWithScanStructs(const yconv::Pointer& pointer) {
  if (!withAll && withArray.Empty()) return nullptr;
  const rt::Value list = referred(pointer);
  if (!list.IsValid() || (list.kind() != rt::Kind::Slice && list.kind() != rt::Kind::Array)) return nullptr;
  const rt::Type* record = recordOf(list.type()->elem);
  if (record->kind != rt::Kind::Struct) return nullptr;
  auto [attrs, err] = withAttributesOf(*this, record);
  if (err) return err;
  for (const withAttribute& attr : attrs) {
    const std::string keyName = matchingAttrName(record, attr.relatedTargetName);
    if (keyName.empty()) {
      return yerror::NewCodef(ycode::CodeInvalidParameter,
                              "cannot find the related value for attribute name \"%s\" of with tag \"%s\"",
                              attr.relatedTargetName, attr.tag.With);
    }
    const rt::AnyList keys = yutil::ListItemValuesUnique(list.Interface(), keyName);
    // Without keys this attribute has nothing to load; the others may.
    if (keys.Empty()) continue;
    auto [related, rerr] = relatedModel(*this, attr, rt::Any(keys));
    if (rerr) return rerr;
    if (rt::error serr = ignoringNoRows(related->ScanList(yconv::Pointer(list), attr.field.Name(), attr.tag.With))) {
      return serr;
    }
  }
  return nullptr;
}

}  // namespace ydb
