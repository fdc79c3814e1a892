/*
 * Gets the new key of a plain insert back from the server. DoInsert looks up the table's fields
 * and puts the primary key's field in the context before the core insert runs. DoExec finds it
 * there, adds a RETURNING clause and commits the statement as a query, and ResultOf turns the rows
 * into a write result. Without that field, or inside a transaction, DoExec leaves the statement to
 * the core.
 */
#include <cctype>
#include <tuple>

#include "contrib/drivers/pgsql/pgsql.h"
#include "database/ydb/args.h"
#include "database/ydb/tx.h"
#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"

namespace pgsql {

namespace {

bool IsPlainName(std::string_view name) {
  for (char c : name) {
    // The cast is needed because isalnum is undefined for negative values, which bytes above 127
    // become where char is signed.
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  }
  return !name.empty();
}

// A column name for the RETURNING clause: as it is when plain, else
// double-quoted with inner quotes doubled.
std::string ReturningName(std::string_view name) {
  if (IsPlainName(name)) return std::string(name);
  std::string out = "\"";
  for (char c : name) {
    // The name a"b comes out as "a""b".
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// Releases a deadline when the scope ends.
struct Release {
  rt::CancelFunc cancel;
  ~Release() {
    // Empty when no timeout was configured; calling it then would throw.
    if (cancel) cancel();
  }
};

Result ResultOf(const ydb::Result& rows, const ydb::TableField& key) {
  Result r;
  if (rows.IsEmpty()) return r;
  // Matches by substring: int4 and int8 pass, varchar does not. A failed match still reports the
  // row count, and only LastInsertId carries the error.
  if (key.Type.find("int") == std::string::npos) {
    r.affected = rows.Len();
    r.lastInsertIdError = yerror::NewCodef(ycode::CodeNotSupported,
                                           "LastInsertId is not supported by primary key type: %s", key.Type);
    return r;
  }
  // RETURNING yields a row for each inserted one, so keys 41, 42 and 43 give 43.
  rt::Ptr<yvar::Var> id = rows.Rows().back().Get(key.Name);
  if (!id || id->IsNil()) return r;
  r.affected = rows.Len();
  r.lastInsertId = id->Int64();
  return r;
}

}  // namespace

rt::Result<ydb::SqlResult> Driver::DoInsert(const rt::Context& ctx, const ydb::LinkPtr& link, std::string_view table,
                                            const rt::Slice<rt::AnyMap>& list, const ydb::DoInsertOption& option) {
  const rt::Int form = option.InsertOption.v;
  if (form == ydb::InsertOptionReplace.v) {
    return {{}, yerror::NewCode(ycode::CodeNotSupported, "Replace operation is not supported by pgsql driver")};
  }
  if (form == ydb::InsertOptionSave.v) {
    return {{}, yerror::NewCode(ycode::CodeNotSupported, "Save operation is not supported by pgsql driver")};
  }
  if (form == ydb::InsertOptionIgnore.v) {
    return {{}, yerror::NewCode(ycode::CodeNotSupported, "Insert ignore operation is not supported by pgsql driver")};
  }
  rt::Context ictx = ctx;
  if (form == ydb::InsertOptionDefault.v) {
    // Without the table's columns the insert goes on without RETURNING.
    auto [fields, err] = db()->TableFields(ctx, table);
    if (!err) {
      for (const auto& [name, field] : fields) {
        if (field.Key == "pri") {
          ictx = rt::WithValue(ctx, CtxKeyPrimaryKey(), rt::Any(field));
          // One field is enough, since the context key holds a single column.
          break;
        }
      }
    }
  }
  return Core::DoInsert(ictx, link, table, list, option);
}

rt::Result<ydb::SqlResult> Driver::DoExec(const rt::Context& ctx, const ydb::LinkPtr& link, std::string_view sql,
                                          const rt::AnyList& args) {
  const rt::Any held = ctx.Value(CtxKeyPrimaryKey());
  const auto* key = held.As<ydb::TableField>();
  // The null test must come before key->Name is read. The search for INSERT INTO is
  // case-sensitive.
  if ((link && link->IsTransaction()) || ydb::TXFromCtx(ctx, GetGroup()) || key == nullptr || key->Name.empty() ||
      sql.find("INSERT INTO") == std::string_view::npos) {
    return Core::DoExec(ctx, link, sql, args);
  }
  // Without a link, the one the core would take: outside a transaction,
  // the master.
  ydb::LinkPtr use = link;
  if (!use) {
    auto [master, err] = MasterLink();
    if (err) return {{}, err};
    use = master;
  }
  const ydb::TableField primary = *key;
  std::string text = std::string(sql) + " RETURNING " + ReturningName(primary.Name);
  rt::Context ectx = ctx;
  // Cancels on each return below, including a failed filter or commit, but not before DoCommit is
  // done with ectx.
  Release release;
  if (const ytime::Duration timeout = GetConfig().ExecTimeout; timeout.v > 0) {
    std::tie(ectx, release.cancel) = rt::WithTimeout(ctx, timeout);
  }
  ydb::HandledArguments expanded = ydb::handleArguments(text, args);
  auto [filtered, ferr] = db()->DoFilter(ectx, use, std::move(expanded.sql), std::move(expanded.args));
  if (ferr) return {{}, ferr};
  ydb::DoCommitInput in;
  in.Link = use;
  in.Sql = std::move(filtered.first);
  in.Args = std::move(filtered.second);
  // Committed as a query because ResultOf needs the rows in out.Records.
  in.Type = std::string(ydb::kCommitQuery);
  in.IsTransaction = use->IsTransaction();
  auto [out, cerr] = db()->DoCommit(ectx, std::move(in));
  if (cerr) return {{}, cerr};
  return {ResultOf(out.Records, primary).ToSqlResult(), nullptr};
}

}  // namespace pgsql
