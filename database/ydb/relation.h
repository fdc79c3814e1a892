// The steps of the relation loading shared by ScanList and the
// with-loading: the "orm" tag of a related attribute, the check of a
// target list and the binding of rows to one attribute of its elements.
//
//   auto tag = ydb::parseWithTagInFieldStruct("with:uid=id, order:id desc");  // With "uid=id", Order "id desc"
//   auto [info, err] = ydb::checkGetSliceElementInfoForScanList(&users, "Scores");
//   err = ydb::doScanList({.Result = &rows, .StructSliceValue = info.SliceReflectValue,
//                          .BindToAttrName = "Scores", .RelationFields = "uid:Id"});
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "database/ydb/model.h"
#include "database/ydb/result.h"
#include "internal/rt/error.h"
#include "internal/rt/value.h"
#include "os/ystructs/ystructs.h"
#include "util/yconv/yconv.h"

namespace ydb {

// The relation keys of an attribute's "orm" tag.
struct parseWithTagInFieldStructOutput {
  std::string With;
  std::string Where;
  std::string Order;
};

// The "orm" tag text split at blanks: a part of exactly one ":" starts a
// key, any other part continues the value of the key seen last.
parseWithTagInFieldStructOutput parseWithTagInFieldStruct(std::string_view ormTag);

// The two names of a With text: the related table's column and the
// attribute of the own record; one name stands for both. Empty for a text
// that holds no name.
std::pair<std::string, std::string> withRelationPair(std::string_view with);

// An attribute of a record to load: its field, its tag and the names of
// its With (a column of the related table, an attribute of the record).
struct withAttribute {
  ystructs::Field field;
  parseWithTagInFieldStructOutput tag;
  std::string relatedSourceName;
  std::string relatedTargetName;
};

// The attributes of the record type that m loads: those with a With, of
// the types of m's With objects unless m loads all.
rt::Result<std::vector<withAttribute>> withAttributesOf(const Model& m, const rt::Type* record);

// The exported attribute of the record type whose name matches name
// loosely; empty when none does.
std::string matchingAttrName(const rt::Type* record, std::string_view name);

// The query of the related rows of one attribute: on m's handle and
// transaction, the attribute's table, with m's hooks, cache and relations
// passed on, the related record's attributes as fields, and the condition
// that the related column holds the key (or one of the keys of a list).
rt::Result<rt::Ptr<Model>> relatedModel(Model& m, const withAttribute& attr, const rt::Any& keys);

struct checkGetSliceElementInfoForScanListOutput {
  // The target list itself, settable.
  rt::Value SliceReflectValue;
  // The bound attribute's type without references; for a list attribute
  // its element type.
  const rt::Type* BindToAttrType = nullptr;
};

// The target must refer to a list of records or record references whose
// record type has the attribute bindToAttrName.
rt::Result<checkGetSliceElementInfoForScanListOutput> checkGetSliceElementInfoForScanList(
    const yconv::Pointer& structSlicePointer, std::string_view bindToAttrName);

struct doScanListInput {
  // The model whose relations are loaded into the bound records; null for
  // the binding of a result alone.
  rt::Ptr<ydb::Model> Model;
  const ydb::Result* Result = nullptr;
  // The target list, settable; it is made to hold the filled list.
  rt::Value StructSliceValue;
  std::string BindToAttrName;
  std::string RelationAttrName;
  // "ResultFieldName:BindToAttrName", "=" for ":" allowed; empty binds
  // row i to element i.
  std::string RelationFields;
};

// Binds the rows to the attribute of every element of the list.
rt::error doScanList(const doScanListInput& in);

// Fills a list (or array) attribute with one element per row, "orm" tags
// first; a list gets exactly the rows, an array its first elements.
rt::error fillRecords(const rt::Value& list, const std::vector<const Record*>& rows);

// The relation text and its source attribute from the extra arguments of
// ScanList: one is the relation text, two the source attribute and the
// text, any other count neither.
std::pair<std::string, std::string> scanListRelation(const rt::Strings& relationAttrNameAndFields);

}  // namespace ydb
