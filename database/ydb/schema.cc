/*
 * Derives a database object for another schema, answers whether a table has a column, builds and
 * clears select cache entries, and renders the object's state as text. The derived object is
 * created with this object's cache_ and takes over its logger_, so both work on the same cache.
 * Table fields, quote characters and the group name are asked of db_ rather than taken from this
 * object.
 */
#include "database/ydb/schema.h"

#include <cstdint>

#include "crypto/ymd5/ymd5.h"
#include "database/ydb/driver_conventions.h"
#include "database/ydb/state.h"
#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "internal/rt/format.h"
#include "internal/rt/panic.h"
#include "internal/utils/text.h"
#include "os/ycache/ycache.h"
#include "util/yconv/yconv.h"

namespace ydb {

rt::Ptr<ydb::Schema> Core::Schema(std::string_view schema) {
  auto [made, err] = detail::NewByGroup(group_, cache_);
  // The return type has no place for an error, so it is thrown.
  if (err) rt::Throw(err);
  // core points into made, so its logger and schema are set before made is moved into the new
  // object.
  Core* core = made->GetCore();
  core->logger_ = logger_;
  core->schema_ = std::string(schema);
  return rt::New<ydb::Schema>(std::move(made));
}

std::string Core::FilteredLink() const {
  return FilteredNodeLink(config_);
}

// A table with no fields is an error of code CodeNotFound, so a plain false means that the table
// has columns and none of them matches exactly.
rt::Result<bool> Core::HasField(const rt::Context& ctx, std::string_view table, std::string_view field,
                                std::string_view schema) {
  const std::string name = guessPrimaryTableName(table);
  auto [fields, err] = db_->TableFields(ctx, name, schema);
  if (err) return {false, err};
  if (fields.Len() == 0) {
    return {false, yerror::NewCodef(ycode::CodeNotFound, "empty table fields for table \"%s\"", name)};
  }
  auto [left, right] = db_->GetChars();
  // The quote characters are stripped after the outer blanks: where they are backticks, `id` and
  // id both look for the column id.
  const std::string wanted = utils::Trim(utils::Trim(field), left + right);
  for (const auto& [column, _] : fields) {
    if (column == wanted) return {true, nullptr};
  }
  return {false, nullptr};
}

// A given name alone makes the key, so queries that share a name share an entry whatever their SQL
// or arguments. Otherwise the digest covers the SQL and the arguments, and one statement run with
// two argument lists gets two keys.
std::string Core::makeSelectCacheKey(std::string_view name, std::string_view schema, std::string_view table,
                                     std::string_view sql, const rt::AnyList& args) {
  if (!name.empty()) return "SelectCache:" + std::string(name);
  std::string text(sql);
  text += ", @PARAMS:";
  text += yconv::String(rt::Any(args));
  return rt::Sprintf("SelectCache:%s@%s#%s:%s", db_->GetGroup(), schema, table, ymd5::MustEncryptString(text));
}

// The table name is ignored: the entries of every table are dropped.
rt::error Core::ClearCache(const rt::Context& ctx, std::string_view) { return cache_->Clear(ctx); }
rt::error Core::ClearCacheAll(const rt::Context& ctx) { return cache_->Clear(ctx); }

namespace {
std::string Ref(const void* p) { return rt::Sprintf("0x%x", reinterpret_cast<std::uintptr_t>(p)); }
}  // namespace

// Objects held by pointer or reference appear as addresses, so the contents of config_ stay out of
// the text; only the three dynamic settings are written as values.
rt::Result<rt::Bytes> Core::MarshalJSON() const {
  const std::string text = rt::Sprintf(
      "{db:%s ctx:%s group:%s schema:%s debug:%t cache:%s links:%s logger:%s config:%s "
      "dynamicConfig:{MaxIdleConnCount:%d MaxOpenConnCount:%d MaxConnLifeTime:%v}}",
      Ref(db_), Ref(&ctx_), group_, schema_, debug_.Val(), Ref(cache_.get()), Ref(&links_), Ref(logger_.get()),
      Ref(&config_), dynamic_config_.MaxIdleConnCount, dynamic_config_.MaxOpenConnCount,
      dynamic_config_.MaxConnLifeTime);
  return {rt::BytesOf(text), nullptr};
}

}  // namespace ydb
