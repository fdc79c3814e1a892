// ScanList of a model: its query, then the binding of the rows.
#include "database/ydb/relation.h"

namespace ydb {

rt::error Model::scanList(const yconv::Pointer& structSlicePointer, std::string_view bindToAttrName,
                          const rt::Strings& relationAttrNameAndFields) {
  // Checked before the query, so an unsuitable target is refused without reading rows.
  auto [info, err] = checkGetSliceElementInfoForScanList(structSlicePointer, bindToAttrName);
  if (err) return err;
  // Narrowing applies only while the field selection is untouched ("*" and no excluded fields).
  // Otherwise this model is used as it is, through shared_from_this, which requires it to be owned
  // by a shared pointer.
  rt::Ptr<Model> m = fields == "*" && fieldsEx.empty() ? narrowedToRecord(info.BindToAttrType)
                                                       : rt::Ptr<Model>(shared_from_this());
  auto [rows, qerr] = m->All();
  if (qerr) return qerr;
  auto [relationAttrName, relationFields] = scanListRelation(relationAttrNameAndFields);
  // Result points at the local rows, which live only until this call returns.
  return doScanList({.Model = m,
                     .Result = &rows,
                     .StructSliceValue = info.SliceReflectValue,
                     .BindToAttrName = std::string(bindToAttrName),
                     .RelationAttrName = std::move(relationAttrName),
                     .RelationFields = std::move(relationFields)});
}

}  // namespace ydb
