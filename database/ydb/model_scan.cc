// Filling records of the program from a model's reads.
#include "database/ydb/db.h"
#include "database/ydb/model.h"
#include "database/ydb/select_internal.h"
#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "internal/rt/value.h"

namespace ydb {

namespace {

// The record type reached from a type through lists and references.
const rt::Type* recordType(const rt::Type* t) {
  while (t && (t->kind == rt::Kind::Ptr || t->kind == rt::Kind::Slice || t->kind == rt::Kind::Array)) t = t->elem;
  // Null when a list or reference names no element type, so callers must check it.
  return t;
}

}  // namespace

// Selects only the columns the record can hold, unless the model has its own fields or exclusions
// or the type leads to no record. Callers must go on with the returned model.
rt::Ptr<Model> Model::narrowedToRecord(const rt::Type* type) {
  rt::Ptr<Model> self(shared_from_this());
  const rt::Type* record = recordType(type);
  if (!fieldsEx.empty() || !(fields.empty() || fields == "*") || !record || record->kind != rt::Kind::Struct) {
    return self;
  }
  return Fields(rt::Value::Zero(record).Interface());
}

rt::error Model::doScan(const yconv::Pointer& pointer, const rt::AnyList& where) {
  // InputKind is the kind of the argument itself; OriginKind is what remains behind its
  // references, so a pointer to a null record reference still counts as a record.
  detail::ScanTarget target = detail::ScanTargetOf(pointer);
  if (target.kinds.InputKind != rt::Kind::Ptr) {
    return yerror::NewCode(ycode::CodeInvalidParameter,
                           "the parameter \"pointer\" for function Scan should type of pointer");
  }
  switch (target.kinds.OriginKind) {
    case rt::Kind::Struct:
      return doStruct(pointer, where);
    case rt::Kind::Slice:
    case rt::Kind::Array:
      return doStructs(pointer, where);
    default:
      return yerror::NewCode(ycode::CodeInvalidParameter,
                             "element of parameter \"pointer\" for function Scan should type of "
                             "struct/*struct/[]struct/[]*struct");
  }
}

rt::error Model::doStruct(const yconv::Pointer& pointer, const rt::AnyList& where) {
  rt::Ptr<Model> m = narrowedToRecord(detail::ScanTargetOf(pointer).kinds.OriginType);
  auto [record, err] = m->doOne(where);
  if (err) return err;
  // Runs for an empty record too, since the target decides what a missing row means: an error for
  // a plain record, none for a null reference.
  if (rt::error serr = record.Struct(pointer)) return serr;
  return record.IsEmpty() ? nullptr : m->doWithScanStruct(pointer);
}

rt::error Model::doStructs(const yconv::Pointer& pointer, const rt::AnyList& where) {
  rt::Ptr<Model> m = narrowedToRecord(detail::ScanTargetOf(pointer).kinds.OriginType);
  auto [result, err] = m->doGetAll(m->GetCtx(), false, where);
  if (err) return err;
  // A failed fill returns before the related records are read, and an empty result skips them.
  if (rt::error serr = detail::ScanList(result, pointer)) return serr;
  return result.IsEmpty() ? nullptr : m->doWithScanStructs(pointer);
}

rt::error Model::ScanAndCount(const yconv::Pointer& pointer, rt::Int* totalCount, bool useFieldForCount) {
  auto [total, err] = countForTotal(useFieldForCount);
  // Written before the error is checked, so the caller's total changes even when counting fails; a
  // null pointer is allowed.
  if (totalCount) *totalCount = total;
  // A zero total ends here without a select and leaves the target as it was.
  if (err || total == 0) return err;
  return Scan(pointer);
}

}  // namespace ydb
