/*
 * Turns what a caller hands over, such as records, maps, where arguments and contexts, into the
 * names, maps and conditions a statement is built from. The settings of a record sit in the "orm"
 * tag of its meta, and ormMetaValue picks one key out of it for both the data object test and the
 * table name. WithDB and DBFromCtx are a pair: the first stores a dbHolder under CtxKeyForDB, the
 * second takes the object out again.
 */
#include "database/ydb/helpers.h"

#include <string>

#include "database/ydb/quote.h"
#include "encoding/yjson/yjson.h"
#include "internal/empty/empty.h"
#include "internal/reflection/reflection.h"
#include "internal/rt/method.h"
#include "internal/rt/panic.h"
#include "internal/rt/type.h"
#include "internal/utils/text.h"
#include "os/ystructs/ystructs.h"
#include "os/ytime/ytime.h"
#include "text/yregex/yregex.h"
#include "text/ystr/ystr.h"
#include "util/yconv/yconv.h"
#include "util/ymeta/ymeta.h"
#include "util/yutil/yutil.h"

namespace ydb {
namespace {

// How a context carries a database object.
struct dbHolder {
  YX_RECORD(dbHolder, kPkgPath);
  rt::Ptr<DB> db;
};

// Group 1 of "<key>\s*:\s*([^,]+)" in the record's "orm" meta tag; empty
// when the tag or the key is not there.
std::string ormMetaValue(const rt::Any& value, std::string_view key) {
  const rt::Ptr<yvar::Var> tag = ymeta::Get(value, "orm");
  if (!tag) return {};
  const std::string text = tag->String();
  if (text.empty()) return {};
  auto [match, err] = yregex::MatchString(std::string(key) + R"(\s*:\s*([^,]+))", text);
  // Entry 0 is the whole match, so the group exists only when the length is over 1. The group
  // stops at a comma: "table:tagged_users, do:true" gives "tagged_users" for table and "true" for
  // do.
  return match.Len() > 1 ? match[1] : std::string();
}

bool isTimeOrJson(const rt::Type* t) {
  return t == rt::TypeOf<ytime::StdTime>() || t == rt::TypeOf<ytime::Time>() || t == rt::TypeOf<yjson::Json>();
}

}  // namespace

rt::AnyList GetPrimaryKeyCondition(std::string_view primary, const rt::AnyList& where) {
  if (where.Empty()) return {};
  if (primary.empty() || where.Len() > 1) return where;
  const rt::Any& arg = where[0];
  rt::Kind kind = arg.kind();
  if (kind == rt::Kind::Ptr) {
    const rt::Value elem = rt::Value::Of(arg).Elem();
    // A pointer without a valid element counts as Invalid, so it is wrapped under the primary key
    // like a plain value.
    kind = elem.IsValid() ? elem.kind() : rt::Kind::Invalid;
  }
  if (kind == rt::Kind::Map || kind == rt::Kind::Struct) return where;
  rt::AnyMap condition = rt::AnyMap::Make(1);
  condition.Set(std::string(primary), arg);
  return rt::AnyList{rt::Any(condition)};
}

rt::AnyMap DataToMapDeep(const rt::Any& value) {
  // The top level only, so that nested records (a Counter, a time) stay
  // values; a map given itself is copied, the caller's stays as it was.
  rt::AnyMap data = yconv::Map(value, structTagPriority());
  if (value.As<rt::AnyMap>()) {
    rt::AnyMap copy = rt::AnyMap::Make(data.Len());
    for (const auto& [key, v] : data) copy.Set(key, v);
    data = std::move(copy);
  }
  // v refers to the entry itself, so assigning to it replaces the value in the map while the keys
  // stay as they are.
  for (auto& [key, v] : data) {
    const rt::Type* t = v.type();
    // A nil value has no type to ask for hooks and stays nil.
    if (!t) continue;
    if (isTimeOrJson(t) || (t->kind == rt::Kind::Ptr && isTimeOrJson(t->elem))) continue;
    if (t->hooks.String) v = rt::Any(t->hooks.String(v.data()));
  }
  return data;
}

bool isDoStruct(const rt::Any& value) {
  const rt::Type* t = value.type();
  if (t && t->name.ends_with("ForDao")) return true;
  const std::string flag = ormMetaValue(value, "do");
  return !flag.empty() && yconv::Bool(rt::Any(flag));
}

std::string getTableNameFromOrmTag(const rt::Any& value) {
  if (const auto table_name = rt::FindMethod<std::string()>(value.type(), "TableName")) {
    std::string name = table_name(value.data());
    // An empty name from the method does not end the search; the tag and then the type name still
    // get their turn.
    if (!name.empty()) return name;
  }
  std::string table = ormMetaValue(value, "table");
  if (!table.empty()) return table;
  auto [type, err] = ystructs::StructType(value);
  if (err) rt::Throw(err);
  const std::string& full = type->name;
  // The package part is cut off at the last dot: "model.UserDetail" leaves "UserDetail", which
  // becomes "user_detail". A name without a dot gives an empty table name.
  const std::size_t dot = full.rfind('.');
  if (dot == std::string::npos) return {};
  return ystr::CaseSnakeFirstUpper(std::string_view(full).substr(dot + 1));
}

rt::Strings getFieldsFromStructOrMap(const rt::Any& value) {
  if (reflection::OriginValueAndKind(value).OriginKind != rt::Kind::Struct) return yutil::Keys(value);
  auto [fields, err] = ystructs::Fields({.Pointer = value, .RecursiveOption = ystructs::RecursiveOptionEmbeddedNoTag});
  rt::Strings names = rt::Strings::Make(0, fields.size());
  for (const ystructs::Field& field : fields) {
    const std::string tag = utils::Trim(field.Tag("orm"));
    // Only the part before the first comma is the column: "id,primary" gives "id". Without a
    // comma, find returns npos and substr takes the whole tag.
    const std::string first = tag.substr(0, tag.find(','));
    names.Append(!first.empty() && matchRegularFieldNameRegPattern(first) ? first : field.Name());
  }
  return names;
}

bool isKeyValueCanBeOmitEmpty(bool omitEmpty, std::string_view whereType, std::string_view key,
                              const rt::Any& value) {
  if (!omitEmpty || whereType == "NoArgs") return false;
  if (whereType == "In") return empty::IsEmpty(value);
  // A key that holds a placeholder is kept even with an empty value: "id=?" with 0 stays, while
  // "id" with 0 is dropped.
  return key.find('?') == std::string_view::npos && empty::IsEmpty(value);
}

rt::Context WithDB(const rt::Context& ctx, const rt::Ptr<DB>& db) {
  if (!db) return ctx;
  rt::Context own = db->GetCtx();
  if (!own.Value(CtxKeyForDB()).IsNil()) return own;
  auto held = rt::New<dbHolder>();
  held->db = db;
  return rt::WithValue(ctx, CtxKeyForDB(), rt::Any(std::move(held)));
}

rt::Ptr<DB> DBFromCtx(const rt::Context& ctx) {
  const rt::Any held = ctx.Value(CtxKeyForDB());
  // p points into held, so held must stay alive until db is copied out. A missing key or a value
  // of another type ends in a null object.
  const auto* p = held.As<rt::Ptr<dbHolder>>();
  return p && *p ? (*p)->db : rt::Ptr<DB>();
}

}  // namespace ydb
