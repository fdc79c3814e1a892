// The data of a model's write matched to the table's columns and filtered
// by the omit options and the field lists.
#include <algorithm>
#include <string>
#include <vector>

#include "database/ydb/db.h"
#include "database/ydb/model.h"
#include "internal/empty/empty.h"
#include "internal/utils/text.h"
#include "os/ytime/ytime.h"
#include "text/ystr/ystr.h"
#include "util/yutil/yutil.h"

namespace ydb {
namespace {

// A zero time, plain or the framework's, held or referred to; an absent
// reference to the framework's time counts as zero.
bool isZeroTime(const rt::Any& v) {
  if (const auto* t = v.As<ytime::StdTime>()) return t->IsZero();
  if (const auto* t = v.As<rt::Ptr<ytime::StdTime>>()) return *t && (*t)->IsZero();
  if (const auto* t = v.As<ytime::Time>()) return t->IsZero();
  if (const auto* t = v.As<rt::Ptr<ytime::Time>>()) return !*t || (*t)->IsZero();
  return false;
}

void dropIf(rt::AnyMap& data, const auto& drop) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : data) {
    if (drop(key, value)) keys.push_back(key);
  }
  for (const std::string& key : keys) data.Delete(key);
}

}  // namespace

rt::error Model::doMappingAndFilterForInsertOrUpdateDataMap(rt::AnyMap& data, bool allowOmitEmpty) {
  auto [mapped, err] = db->GetCore()->mappingAndFilterData(GetCtx(), schema, tablesInit, data, filter);
  if (err) return err;
  data = std::move(mapped);
  if (allowOmitEmpty && (option & optionOmitNilData) != 0) {
    dropIf(data, [](const std::string&, const rt::Any& v) { return empty::IsNil(v); });
  }
  if (allowOmitEmpty && (option & optionOmitEmptyData) != 0) {
    dropIf(data, [](const std::string&, const rt::Any& v) { return empty::IsEmpty(v) || isZeroTime(v); });
  }
  if (fields.empty() || fields == "*") {
    const std::vector<std::string> excluded = utils::SplitAndTrim(fieldsEx, ",");
    dropIf(data, [&](const std::string& key, const rt::Any&) {
      return std::find(excluded.begin(), excluded.end(), key) != excluded.end();
    });
    return nullptr;
  }
  const auto [left, right] = db->GetChars();
  const std::string quotes = left + right;
  std::vector<std::string> kept;
  for (const std::string& name : utils::SplitAndTrim(fields, ",")) kept.push_back(ystr::Trim(name, quotes));
  dropIf(data, [&](const std::string& key, const rt::Any&) {
    return std::find(kept.begin(), kept.end(), ystr::Trim(key, quotes)) == kept.end();
  });
  return nullptr;
}

// The filter works on copies of the model's maps, so a write leaves the
// model's data as it was.
rt::Result<rt::Any> Model::filterDataForInsertOrUpdate(const rt::Any& data) {
  if (const auto* map = data.As<rt::AnyMap>()) {
    rt::AnyMap filtered = yutil::MapCopy(*map);
    if (rt::error err = doMappingAndFilterForInsertOrUpdateDataMap(filtered, true)) return {{}, err};
    return {rt::Any(std::move(filtered)), nullptr};
  }
  if (const auto* list = data.As<rt::Slice<rt::AnyMap>>()) {
    const bool omit = (option & optionOmitNilDataList) != 0;
    rt::Slice<rt::AnyMap> filtered;
    for (const rt::AnyMap& row : *list) {
      rt::AnyMap copy = yutil::MapCopy(row);
      if (rt::error err = doMappingAndFilterForInsertOrUpdateDataMap(copy, omit)) return {{}, err};
      filtered.Append(std::move(copy));
    }
    return {rt::Any(std::move(filtered)), nullptr};
  }
  return {data, nullptr};
}

}  // namespace ydb
