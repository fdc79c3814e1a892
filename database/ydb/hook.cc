// The hook chain: the first Next enters the model's hook, every later one
// (or the first without a hook) runs the statement through the model's
// handle.

#include "database/ydb/hook.h"

#include <cctype>
#include <string>
#include <string_view>

#include "container/yvar/yvar.h"
#include "database/ydb/db.h"
#include "database/ydb/hook_from.h"
#include "database/ydb/model.h"

namespace ydb {

namespace {

constexpr std::string_view kWhere = " WHERE ";

// Keeps Table and Schema as the model gave them, at the first call.
template <class In>
void keepOriginals(In& in) {
  if (!in.originalTableName) in.originalTableName = yvar::New(in.Table);
  if (!in.originalSchemaName) in.originalSchemaName = yvar::New(in.Schema);
}

// Whether the hook is to be entered now; marks it entered.
template <class Handler>
bool enterHandler(internalParamHook& in, const Handler& handler) {
  if (!handler || in.handlerCalled) return false;
  in.handlerCalled = true;
  return true;
}

void stripWhere(internalParamHook& in, std::string& condition) {
  while (condition.starts_with(kWhere)) {
    condition.erase(0, kWhere.size());
    in.removedWhere = true;
  }
}

// The condition goes back as the hook found it: once, however often Next
// is called.
void restoreWhere(internalParamHook& in, std::string& condition) {
  if (!in.removedWhere) return;
  condition.insert(0, kWhere);
  in.removedWhere = false;
}

// The link of a schema the hook moved the statement to.
rt::error switchSchema(internalParamHook& in, const rt::Ptr<Model>& model, const std::string& schema, bool master) {
  if (schema.empty() || schema == in.originalSchemaName->String()) return nullptr;
  Core& core = *model->db->GetCore();
  auto [link, err] = master ? core.MasterLink(schema) : core.SlaveLink(schema);
  if (err) return err;
  in.link = std::move(link);
  return nullptr;
}

bool linkInTransaction(const internalParamHook& in) {
  return in.link && in.link->IsTransaction();
}

// The chain of a write: the hook sees an update's or delete's condition
// without " WHERE "; run writes on the master link of a changed schema.
template <class In, class Run>
rt::Result<SqlResult> nextOfWrite(In& in, const rt::Context& ctx, const Run& run) {
  constexpr bool conditioned = requires { in.Condition; };
  keepOriginals(in);
  if (enterHandler(in, in.handler)) {
    if constexpr (conditioned) stripWhere(in, in.Condition);
    return in.handler(ctx, in);
  }
  if constexpr (conditioned) restoreWhere(in, in.Condition);
  if (rt::error err = switchSchema(in, in.Model, in.Schema, true)) return {{}, err};
  return run();
}

}  // namespace

rt::Result<Result> HookSelectInput::Next(const rt::Context& ctx) {
  keepOriginals(*this);
  if (enterHandler(*this, handler)) return handler(ctx, *this);
  if (const std::string original = originalTableName->String(); Table != original) {
    const auto [left, right] = Model->db->GetChars();
    Sql = renameTopLevelFrom(Sql, original, left + Table + right);
  }
  if (rt::error err = switchSchema(*this, Model, Schema, false)) return {{}, err};
  return Model->db->DoSelect(ctx, link, Sql, Args);
}

bool HookSelectInput::IsTransaction() const { return linkInTransaction(*this); }

rt::Result<SqlResult> HookInsertInput::Next(const rt::Context& ctx) {
  return nextOfWrite(*this, ctx, [&] { return Model->db->DoInsert(ctx, link, Table, Data, Option); });
}

bool HookInsertInput::IsTransaction() const { return linkInTransaction(*this); }

rt::Result<SqlResult> HookUpdateInput::Next(const rt::Context& ctx) {
  return nextOfWrite(*this, ctx, [&] { return Model->db->DoUpdate(ctx, link, Table, Data, Condition, Args); });
}

bool HookUpdateInput::IsTransaction() const { return linkInTransaction(*this); }

rt::Result<SqlResult> HookDeleteInput::Next(const rt::Context& ctx) {
  return nextOfWrite(*this, ctx, [&] { return Model->db->DoDelete(ctx, link, Table, Condition, Args); });
}

bool HookDeleteInput::IsTransaction() const { return linkInTransaction(*this); }

}  // namespace ydb
