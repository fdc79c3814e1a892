// ScanList of a result: the binding without a query and without a model.
#include "database/ydb/relation.h"

namespace ydb {

rt::error Result::scanList(const yconv::Pointer& structSlicePointer, std::string_view bindToAttrName,
                           const rt::Strings& relationAttrNameAndFields) const {
  auto [info, err] = checkGetSliceElementInfoForScanList(structSlicePointer, bindToAttrName);
  if (err) return err;
  auto [relationAttrName, relationFields] = scanListRelation(relationAttrNameAndFields);
  return doScanList({.Result = this,
                     .StructSliceValue = info.SliceReflectValue,
                     .BindToAttrName = std::string(bindToAttrName),
                     .RelationAttrName = std::move(relationAttrName),
                     .RelationFields = std::move(relationFields)});
}

}  // namespace ydb
