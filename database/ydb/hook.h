// The select cache setting of a model and the hooks every model statement
// passes on its way to the database.
//
//   ydb::HookHandler hooks;
//   hooks.Select = [](const rt::Context& ctx, ydb::HookSelectInput& in) -> rt::Result<ydb::Result> {
//     in.Table = "user_1";                  // the statement reads `user_1`
//     return in.Next(ctx);
//   };
//   auto [rows, err] = db->GetCore()->Model({"user"})
//                          ->Cache({.Duration = ytime::Duration{ytime::Hour}, .Name = "users"})
//                          ->Hook(hooks)->All();
//
// A hook changes the statement through the public fields of its input and
// reaches the database by calling Next; Next called again runs the
// statement again.
#pragma once

#include <optional>
#include <string>

#include "database/ydb/insert_option.h"
#include "database/ydb/link.h"
#include "database/ydb/result.h"
#include "database/ydb/sql_result.h"
#include "internal/rt/any.h"
#include "internal/rt/context.h"
#include "internal/rt/error.h"
#include "internal/rt/func.h"
#include "internal/rt/ptr.h"
#include "internal/rt/slice.h"
#include "os/ytime/std_time.h"

namespace yvar {
class Var;
}

namespace ydb {

class Model;

// The select cache setting of a model.
struct CacheOption {
  // Life of a stored result; 0 keeps it until the handle goes; negative
  // stores nothing and removes the entry of the statement (of the name,
  // after a successful write).
  ytime::Duration Duration{};
  // One entry for every statement of the model: "SelectCache:" + Name.
  std::string Name;
  // Empty results are stored as hits too.
  bool Force = false;
};

// What the select cache keeps for a statement: its rows (absent: a miss;
// present and empty: a hit without rows) and the name of the result's
// first column. Its JSON form is {"Result": [{column: value}...] or null,
// "FirstResultColumn": "..."}.
struct selectCacheItem {
  YX_RECORD(selectCacheItem, kPkgPath);
  std::optional<ydb::Result> Result;
  std::string FirstResultColumn;

  // The JSON form, for a cache back end that serializes.
  rt::Result<rt::Bytes> MarshalJSON() const;
};

struct HookSelectInput;
struct HookInsertInput;
struct HookUpdateInput;
struct HookDeleteInput;

using HookFuncSelect = rt::Func<rt::Result<Result>(const rt::Context& ctx, HookSelectInput& in)>;
using HookFuncInsert = rt::Func<rt::Result<SqlResult>(const rt::Context& ctx, HookInsertInput& in)>;
using HookFuncUpdate = rt::Func<rt::Result<SqlResult>(const rt::Context& ctx, HookUpdateInput& in)>;
using HookFuncDelete = rt::Func<rt::Result<SqlResult>(const rt::Context& ctx, HookDeleteInput& in)>;

// The hooks of a model; each may be nil.
struct HookHandler {
  HookFuncSelect Select;
  HookFuncInsert Insert;
  HookFuncUpdate Update;
  HookFuncDelete Delete;
};

// The part of an input the model fills and the chain keeps.
struct internalParamHook {
  // Where the statement runs.
  LinkPtr link;
  // The hook function has been entered.
  bool handlerCalled = false;
  // The leading " WHERE " of Condition was taken off for the hook.
  bool removedWhere = false;
  // Table and Schema as they were at the first Next; nil until then.
  rt::Ptr<yvar::Var> originalTableName;
  rt::Ptr<yvar::Var> originalSchemaName;
};
struct internalParamHookSelect : internalParamHook {
  HookFuncSelect handler;
};
struct internalParamHookInsert : internalParamHook {
  HookFuncInsert handler;
};
struct internalParamHookUpdate : internalParamHook {
  HookFuncUpdate handler;
};
struct internalParamHookDelete : internalParamHook {
  HookFuncDelete handler;
};

// A select on its way: the model fills Table with its table text, Sql and
// Args with the statement; Schema starts empty. A changed Table renames
// the model's own table at the statement's top-level FROM; a changed
// Schema moves the statement to that schema's slave link.
struct HookSelectInput : internalParamHookSelect {
  rt::Ptr<ydb::Model> Model;
  std::string Table;
  std::string Schema;
  // Trusted SQL: a hook that rewrites it owns what it writes.
  std::string Sql;
  rt::AnyList Args;

  // The hook on the first call, the database after it.
  rt::Result<Result> Next(const rt::Context& ctx);
  bool IsTransaction() const;
};

// An insert on its way: Table is the table written.
struct HookInsertInput : internalParamHookInsert {
  rt::Ptr<ydb::Model> Model;
  std::string Table;
  std::string Schema;
  rt::Slice<rt::AnyMap> Data;
  DoInsertOption Option;

  rt::Result<SqlResult> Next(const rt::Context& ctx);
  bool IsTransaction() const;
};

// An update on its way. The hook sees Condition without its leading
// " WHERE "; the database gets it back.
struct HookUpdateInput : internalParamHookUpdate {
  rt::Ptr<ydb::Model> Model;
  std::string Table;
  std::string Schema;
  // A map or record of columns to values, or the assignments' text.
  rt::Any Data;
  std::string Condition;
  rt::AnyList Args;

  rt::Result<SqlResult> Next(const rt::Context& ctx);
  bool IsTransaction() const;
};

// A delete on its way, with Condition as an update has it.
struct HookDeleteInput : internalParamHookDelete {
  rt::Ptr<ydb::Model> Model;
  std::string Table;
  std::string Schema;
  std::string Condition;
  rt::AnyList Args;

  rt::Result<SqlResult> Next(const rt::Context& ctx);
  bool IsTransaction() const;
};

}  // namespace ydb
