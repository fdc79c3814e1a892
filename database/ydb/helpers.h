// Helpers of the statement builders: the primary-key condition, data made
// into a map before a write, the table and field names of a record, the
// omit-empty test of a condition and the database object in a context.
//
//   ydb::GetPrimaryKeyCondition("id", {5});              // [{"id": 5}]
//   ydb::getTableNameFromOrmTag(rt::Any(UserDetail{}));  // "user_detail"
//   rt::Context ctx = ydb::WithDB(rt::Background(), db);
//   ydb::DBFromCtx(ctx);                                 // db
#pragma once

#include <string>
#include <string_view>

#include "database/ydb/db.h"
#include "internal/rt/any.h"
#include "internal/rt/context.h"
#include "internal/rt/ptr.h"
#include "internal/rt/slice.h"

namespace ydb {

// A single plain value (or list) as the where arguments becomes a map of
// the primary key to it; anything else stays.
rt::AnyList GetPrimaryKeyCondition(std::string_view primary, const rt::AnyList& where);
// Data to be written as a map, recursively, "orm" tags first; values with
// String become their text, except JSON documents and times.
rt::AnyMap DataToMapDeep(const rt::Any& value);
// Whether a record is a data object whose empty fields are left out: its
// type name ends with "ForDao", or its "orm" meta tag says "do:true".
bool isDoStruct(const rt::Any& value);
// The record's TableName, else the "table" of its "orm" meta tag, else its
// type's name in snake case.
std::string getTableNameFromOrmTag(const rt::Any& value);
// A record's field names ("orm" tag first) or a map's keys.
rt::Strings getFieldsFromStructOrMap(const rt::Any& value);
// Whether a where condition is dropped under the omit-empty option.
bool isKeyValueCanBeOmitEmpty(bool omitEmpty, std::string_view whereType, std::string_view key,
                              const rt::Any& value);

// The object's own context when it already carries an object; else ctx
// with db under "CtxKeyForDB".
rt::Context WithDB(const rt::Context& ctx, const rt::Ptr<DB>& db);
rt::Ptr<DB> DBFromCtx(const rt::Context& ctx);

}  // namespace ydb
