// The on-duplicate clause of a save and the soft created-time column it
// leaves alone.
#include <string>

#include "database/ydb/db.h"
#include "database/ydb/quote.h"
#include "internal/utils/text.h"
#include "util/yconv/yconv.h"

namespace ydb {
namespace {

// Takes a Raw held by value or through a pointer. The result points into what the value holds, so
// it must not outlive it.
const Raw* RawOf(const rt::Any& value) {
  if (const auto* raw = value.As<Raw>()) return raw;
  if (const auto* ref = value.As<rt::Ptr<Raw>>()) return ref->get();
  return nullptr;
}

// With raw set the value is an expression, as in `views`=views+1; otherwise it is an already
// quoted column name, as in `name`=VALUES(`nick`).
void AppendAssignment(std::string& out, const std::string& column, std::string_view value, bool raw) {
  if (!out.empty()) out += ',';
  out += column;
  out += '=';
  if (raw) {
    out += value;
    return;
  }
  out += "VALUES(";
  out += value;
  out += ')';
}

}  // namespace

// The first source that is set wins: the text, then the map, then the inserted columns themselves.
// Only the last leaves out the created time, so an existing row keeps its own; a text or map that
// names that column still updates it.
std::string Core::formatOnDuplicate(const rt::Strings& columns, const DoInsertOption& option) {
  std::string assignments;
  if (!option.OnDuplicateStr.empty()) {
    assignments = option.OnDuplicateStr;
  } else if (option.OnDuplicateMap.Len() > 0) {
    for (const auto& [key, value] : option.OnDuplicateMap) {
      if (const Raw* raw = RawOf(value)) {
        AppendAssignment(assignments, QuoteWord(key), raw->v, true);
      } else {
        AppendAssignment(assignments, QuoteWord(key), QuoteWord(yconv::String(value)), false);
      }
    }
  } else {
    for (const std::string& column : columns) {
      if (isSoftCreatedFieldName(column)) continue;
      const std::string quoted = QuoteWord(column);
      AppendAssignment(assignments, quoted, quoted, false);
    }
  }
  return "ON DUPLICATE KEY UPDATE " + assignments;
}

bool Core::isSoftCreatedFieldName(std::string_view fieldName) {
  if (fieldName.empty()) return false;
  static constexpr std::string_view createdFiledNames[] = {"created_at", "create_at"};
  const std::string configured = db_->GetConfig().CreatedAt;
  if (!configured.empty()) {
    // The configured name matches loosely, but beside it the two built-in names match only
    // exactly. With "ctime" configured, "CTime" and "created_at" are soft and "Created_At" is not.
    // Without a setting the built-in names match loosely too.
    if (utils::EqualFoldWithoutChars(fieldName, configured)) return true;
    if (fieldName == configured) return true;
    for (std::string_view name : createdFiledNames) {
      if (fieldName == name) return true;
    }
    return false;
  }
  for (std::string_view name : createdFiledNames) {
    if (utils::EqualFoldWithoutChars(fieldName, name)) return true;
  }
  return false;
}

}  // namespace ydb
