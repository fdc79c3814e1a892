// Reads by SQL text.
#include "database/ydb/db.h"
#include "database/ydb/select_internal.h"
#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "internal/reflection/reflection.h"

namespace ydb {
namespace detail {

// A target comes either as a boxed any, whose own type is the pointer, or as a value standing for
// the variable already reached.
ScanTarget ScanTargetOf(const yconv::Pointer& pointer) {
  ScanTarget t;
  if (!pointer.any().IsNil()) {
    t.kinds = reflection::OriginTypeAndKind(pointer.any());
    if (t.kinds.InputType) t.type_name = t.kinds.InputType->name;
  } else if (pointer.value().IsValid()) {
    // A C++ pointer or a handle: the variable it refers to.
    t.kinds = reflection::OriginTypeAndKind(pointer.value().type());
    // The type here is the variable's, without its pointer, so the kind and the "*" are put back
    // by hand: for &n with an int n, the result is Ptr and "*int".
    t.kinds.InputKind = rt::Kind::Ptr;
    t.type_name = "*" + pointer.value().type()->name;
  }
  return t;
}

// Decides from types alone and needs no rows, so GetScan can call it before any SQL runs. The
// kRecord beside an error is only a filler.
rt::Result<ScanForm> ScanFormOf(const yconv::Pointer& pointer) {
  auto [kinds, type_name] = ScanTargetOf(pointer);
  if (kinds.InputKind != rt::Kind::Ptr) {
    return {ScanForm::kRecord, yerror::NewCodef(ycode::CodeInvalidParameter,
                                                "params should be type of pointer, but got: %v",
                                                std::string(rt::KindName(kinds.InputKind)))};
  }
  // The input kind proved that a pointer was given; the origin kind, found behind the references,
  // picks the form.
  switch (kinds.OriginKind) {
    case rt::Kind::Slice:
    case rt::Kind::Array:
      return {ScanForm::kList, nullptr};
    case rt::Kind::Struct:
      return {ScanForm::kRecord, nullptr};
    default:
      return {ScanForm::kRecord,
              yerror::NewCodef(ycode::CodeInvalidParameter,
                               "in valid parameter type \"%v\", of which element type should be type of struct/slice",
                               type_name)};
  }
}

rt::error ScanList(const Result& result, const yconv::Pointer& pointer) {
  return yconv::StructsTag(rt::Any(result.List()), pointer, "orm");
}

yvar::Var FirstValue(const Record& record) {
  // The pointer is tested as well, because a non-empty record may still hold a null first value.
  if (record.IsEmpty() || !record.Value(0)) return yvar::Var();
  return yvar::Var(record.Value(0)->Val());
}

// The column's name comes from the first record and is then looked up in each one. A record
// without a value there adds an empty Var, so the output has one entry per row.
yvar::Vars FirstColumn(const Result& result) {
  yvar::Vars out;
  if (result.IsEmpty() || result[0].IsEmpty()) return out;
  const std::string& column = result[0].Column(0);
  // Length 0 with room for every row, since the loop appends.
  out = yvar::Vars::Make(0, result.Rows().size());
  for (const Record& record : result) {
    rt::Ptr<yvar::Var> v = record.Get(column);
    out.Append(v ? std::move(v) : rt::New<yvar::Var>());
  }
  return out;
}

Record FirstRecord(const Result& result) { return result.IsEmpty() ? Record() : result[0]; }

}  // namespace detail

// The reads call each other through db_, not this, so an object that wraps this one can step in at
// each stage: GetValue runs GetOne, which runs GetAll, DoSelect and DoQuery.
rt::Result<Result> Core::GetAll(const rt::Context& ctx, std::string_view sql, const rt::AnyList& args) {
  return db_->DoSelect(ctx, nullptr, sql, args);
}

rt::Result<Result> Core::DoSelect(const rt::Context& ctx, const LinkPtr& link, std::string_view sql,
                                  const rt::AnyList& args) {
  return db_->DoQuery(ctx, link, sql, args);
}

// Reads the whole result and keeps its first record. No limit is added to the SQL, so a statement
// matching many rows still fetches them all.
rt::Result<Record> Core::GetOne(const rt::Context& ctx, std::string_view sql, const rt::AnyList& args) {
  auto [result, err] = db_->GetAll(ctx, sql, args);
  if (err) return {Record(), err};
  return {detail::FirstRecord(result), nullptr};
}

// Goes straight to DoSelect, so an override of GetAll does not affect it.
rt::Result<yvar::Vars> Core::GetArray(const rt::Context& ctx, std::string_view sql, const rt::AnyList& args) {
  auto [result, err] = db_->DoSelect(ctx, nullptr, sql, args);
  if (err) return {yvar::Vars(), err};
  return {detail::FirstColumn(result), nullptr};
}

rt::Result<yvar::Var> Core::GetValue(const rt::Context& ctx, std::string_view sql, const rt::AnyList& args) {
  auto [record, err] = db_->GetOne(ctx, sql, args);
  if (err) return {yvar::Var(), err};
  return {detail::FirstValue(record), nullptr};
}

// The rewritten statement yields its count as the first value of the first row, which is why
// GetValue can read it.
rt::Result<rt::Int> Core::GetCount(const rt::Context& ctx, std::string_view sql, const rt::AnyList& args) {
  auto [value, err] = db_->GetValue(ctx, detail::CountStatement(sql), args);
  if (err) return {0, err};
  return {value.Int(), nullptr};
}

rt::error Core::GetScan(const rt::Context& ctx, const yconv::Pointer& pointer, std::string_view sql,
                        const rt::AnyList& args) {
  // Comes first, so a target of the wrong kind costs no query.
  auto [form, err] = detail::ScanFormOf(pointer);
  if (err) return err;
  if (form == detail::ScanForm::kList) {
    auto [result, qerr] = db_->GetAll(ctx, sql, args);
    if (qerr) return qerr;
    return detail::ScanList(result, pointer);
  }
  auto [record, qerr] = db_->GetOne(ctx, sql, args);
  if (qerr) return qerr;
  return record.Struct(pointer);
}

}  // namespace ydb
