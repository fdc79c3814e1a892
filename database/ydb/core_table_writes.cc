// Writes by table name of the object: each through a model of the table.
#include "database/ydb/db.h"
#include "database/ydb/model.h"

namespace ydb {
namespace {

// Gives each write below a model of its own, bound to the caller's ctx. A batch of 0 leaves the
// model's batch unset; any other value, negative ones included, is passed to Batch as it is.
rt::Ptr<ydb::Model> tableModel(Core& core, const rt::Context& ctx, std::string_view table, rt::Int batch) {
  rt::Ptr<ydb::Model> m = core.Model({std::string(table)})->Ctx(ctx);
  return batch != 0 ? m->Batch(batch) : m;
}

}  // namespace

rt::Result<SqlResult> Core::Insert(const rt::Context& ctx, std::string_view table, const rt::Any& data, rt::Int batch) {
  return tableModel(*this, ctx, table, batch)->Insert(data);
}

rt::Result<SqlResult> Core::InsertIgnore(const rt::Context& ctx, std::string_view table, const rt::Any& data,
                                         rt::Int batch) {
  return tableModel(*this, ctx, table, batch)->InsertIgnore(data);
}

rt::Result<std::int64_t> Core::InsertAndGetId(const rt::Context& ctx, std::string_view table, const rt::Any& data,
                                              rt::Int batch) {
  return tableModel(*this, ctx, table, batch)->InsertAndGetId(data);
}

rt::Result<SqlResult> Core::Replace(const rt::Context& ctx, std::string_view table, const rt::Any& data, rt::Int batch) {
  return tableModel(*this, ctx, table, batch)->Replace(data);
}

rt::Result<SqlResult> Core::Save(const rt::Context& ctx, std::string_view table, const rt::Any& data, rt::Int batch) {
  return tableModel(*this, ctx, table, batch)->Save(data);
}

rt::Result<SqlResult> Core::Update(const rt::Context& ctx, std::string_view table, const rt::Any& data,
                                   const rt::Any& condition, const rt::AnyList& args) {
  // Condition and arguments become one list with the condition first: "id=?" with the argument 7
  // gives {"id=?", 7}. The batch is 0 because an update takes none from its caller.
  rt::AnyList where{condition};
  where.Append(args);
  return tableModel(*this, ctx, table, 0)->Data(data)->withWhere(where)->Update();
}

rt::Result<SqlResult> Core::Delete(const rt::Context& ctx, std::string_view table, const rt::Any& condition,
                                   const rt::AnyList& args) {
  // A nil condition still takes the first place in the list, so the list always has an element;
  // what a delete without a condition does is left to the model.
  rt::AnyList where{condition};
  where.Append(args);
  return tableModel(*this, ctx, table, 0)->withWhere(where)->Delete();
}

}  // namespace ydb
