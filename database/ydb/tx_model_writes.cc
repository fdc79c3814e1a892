// Writes by table name of a transaction: each through a model of the
// table bound to the transaction and its context.
#include "database/ydb/model.h"
#include "database/ydb/tx.h"

namespace ydb {
namespace {

// The context is read at each call, so a write follows the latest rebinding of the transaction.
rt::Ptr<ydb::Model> tableModel(TXCore& tx, std::string_view table, rt::Int batch) {
  rt::Ptr<ydb::Model> m = tx.Model({std::string(table)})->Ctx(tx.GetCtx());
  // A batch of 0, the default, leaves the model's own setting; any other value, even a negative
  // one, is passed on.
  return batch != 0 ? m->Batch(batch) : m;
}

}  // namespace

rt::Result<SqlResult> TXCore::Insert(std::string_view table, const rt::Any& data, rt::Int batch) {
  return tableModel(*this, table, batch)->Insert(data);
}

rt::Result<SqlResult> TXCore::InsertIgnore(std::string_view table, const rt::Any& data, rt::Int batch) {
  return tableModel(*this, table, batch)->InsertIgnore(data);
}

rt::Result<std::int64_t> TXCore::InsertAndGetId(std::string_view table, const rt::Any& data, rt::Int batch) {
  return tableModel(*this, table, batch)->InsertAndGetId(data);
}

rt::Result<SqlResult> TXCore::Replace(std::string_view table, const rt::Any& data, rt::Int batch) {
  return tableModel(*this, table, batch)->Replace(data);
}

rt::Result<SqlResult> TXCore::Save(std::string_view table, const rt::Any& data, rt::Int batch) {
  return tableModel(*this, table, batch)->Save(data);
}

rt::Result<SqlResult> TXCore::Update(std::string_view table, const rt::Any& data, const rt::Any& condition,
                                     const rt::AnyList& args) {
  // The condition leads and its arguments follow in one list: "id=?" with {1} becomes {"id=?", 1}.
  rt::AnyList where{condition};
  where.Append(args);
  // Data and condition are set on the model first, since Update is called without arguments. The 0
  // means no batch is set.
  return tableModel(*this, table, 0)->Data(data)->withWhere(where)->Update();
}

rt::Result<SqlResult> TXCore::Delete(std::string_view table, const rt::Any& condition, const rt::AnyList& args) {
  // The list has the condition as its first element even when args is empty, so withWhere gets it
  // in the same form as for Update.
  rt::AnyList where{condition};
  where.Append(args);
  return tableModel(*this, table, 0)->withWhere(where)->Delete();
}

}  // namespace ydb
