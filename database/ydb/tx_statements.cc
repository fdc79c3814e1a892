/*
 * Runs statements on the transaction's own connection. Query, Exec and Prepare hand the database
 * object the bound context and a link over tx_, so a rebinding through Ctx affects the statements
 * that follow. The reading helpers are built on Query and pass its error on before they touch the
 * rows.
 */
#include <memory>

#include "container/yvar/yvar.h"
#include "database/ydb/tx.h"

namespace ydb {

// Each call makes a new link, but all of them wrap the same tx_, which keeps the statements in one
// transaction.
LinkPtr TXCore::link() const { return LinkPtr(std::make_shared<txLink>(tx_)); }

rt::Result<Result> TXCore::Query(std::string_view sql, const rt::AnyList& args) {
  return db_->DoQuery(ctx_, link(), sql, args);
}

rt::Result<SqlResult> TXCore::Exec(std::string_view sql, const rt::AnyList& args) {
  return db_->DoExec(ctx_, link(), sql, args);
}

rt::Result<rt::Ptr<Stmt>> TXCore::Prepare(std::string_view sql) { return db_->DoPrepare(ctx_, link(), sql); }

rt::Result<Result> TXCore::GetAll(std::string_view sql, const rt::AnyList& args) { return Query(sql, args); }

rt::Result<Record> TXCore::GetOne(std::string_view sql, const rt::AnyList& args) {
  auto [result, err] = Query(sql, args);
  // No rows is not an error: the caller gets an empty record and a null error. The check also
  // guards result[0].
  if (err || result.IsEmpty()) return {{}, err};
  return {result[0], nullptr};
}

rt::error TXCore::GetStruct(const yconv::Pointer& target, std::string_view sql, const rt::AnyList& args) {
  auto [one, err] = GetOne(sql, args);
  if (err) return err;
  // With no row, Struct is still called, on an empty record, and its answer is returned.
  return one.Struct(target);
}

rt::error TXCore::GetStructs(const yconv::Pointer& target, std::string_view sql, const rt::AnyList& args) {
  auto [all, err] = Query(sql, args);
  if (err) return err;
  return all.Structs(target);
}

rt::Result<rt::Ptr<yvar::Var>> TXCore::GetValue(std::string_view sql, const rt::AnyList& args) {
  auto [one, err] = GetOne(sql, args);
  if (err || one.IsEmpty()) return {nullptr, err};
  return {one.Value(0), nullptr};
}

rt::Result<std::int64_t> TXCore::GetCount(std::string_view sql, const rt::AnyList& args) {
  auto [value, err] = GetValue(sql, args);
  if (err || !value) return {0, err};
  return {value->Int64(), nullptr};
}

rt::error TXCore::GetScan(const yconv::Pointer& target, std::string_view sql, const rt::AnyList& args) {
  return GetStructs(target, sql, args);
}

}  // namespace ydb
