// The on-duplicate settings of a model's Save as the statement builder
// takes them.
#include <algorithm>
#include <string>
#include <vector>

#include "database/ydb/model.h"
#include "database/ydb/quote.h"
#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "internal/reflection/reflection.h"
#include "internal/rt/type.h"
#include "internal/utils/text.h"
#include "util/yconv/yconv.h"
#include "util/yutil/yutil.h"

namespace ydb {
namespace {

// The names of a list, a map's keys or a comma-separated text; false for
// a value of another kind.
bool namesOf(const rt::Any& value, std::vector<std::string>& names) {
  switch (reflection::OriginValueAndKind(value).OriginKind) {
    case rt::Kind::Slice:
    case rt::Kind::Array:
      for (std::string& n : yconv::Strings(value)) names.push_back(std::move(n));
      return true;
    case rt::Kind::Map:
      for (std::string& n : yutil::Keys(value)) names.push_back(std::move(n));
      return true;
    case rt::Kind::String:
      // Text is split at commas and trimmed, so "name, age" gives name and age. This assigns where
      // the other kinds append; the callers pass an empty vector.
      names = utils::SplitAndTrim(yconv::String(value), ",");
      return true;
    default:
      return false;
  }
}

// The comparison is exact, so excluding "ID" does not exclude "id".
bool contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

rt::Result<DoInsertOption> Model::formatDoInsertOption(InsertOption insertOption, const rt::Strings& columnNames) {
  DoInsertOption out;
  out.InsertOption = insertOption;
  out.BatchCount = batch;
  // Other inserts carry only the option and the batch size; their on-duplicate settings are not
  // even checked for a valid kind.
  if (insertOption != InsertOptionSave) return {out, nullptr};

  std::vector<std::string> excluded;
  if (onDuplicateEx && !namesOf(onDuplicateEx, excluded)) {
    return {{}, yerror::NewCodef(ycode::CodeInvalidParameter, "unsupported OnDuplicateEx parameter type \"%s\"",
                                 onDuplicateEx.type()->name)};
  }
  if (onDuplicate) {
    // Raw text may come by value or through a non-null pointer. It is passed on whole, so the
    // excluded names have no effect on it.
    const ydb::Raw* raw = onDuplicate.As<ydb::Raw>();
    if (const auto* ref = onDuplicate.As<rt::Ptr<ydb::Raw>>(); ref && *ref) raw = ref->get();
    if (raw) {
      out.OnDuplicateStr = raw->v;
      return {out, nullptr};
    }
    out.OnDuplicateMap = rt::AnyMap::Make();
    switch (reflection::OriginValueAndKind(onDuplicate).OriginKind) {
      case rt::Kind::Map:
        for (const auto& [key, value] : yconv::Map(onDuplicate)) {
          // A map keeps its own values, so views can be set to Raw("views+1").
          if (!contains(excluded, key)) out.OnDuplicateMap.Set(key, value);
        }
        return {out, nullptr};
      case rt::Kind::Slice:
      case rt::Kind::Array:
      case rt::Kind::String: {
        std::vector<std::string> names;
        namesOf(onDuplicate, names);
        for (const std::string& name : names) {
          // A bare name maps to itself: "id,name" with id excluded leaves {name: name}.
          if (!contains(excluded, name)) out.OnDuplicateMap.Set(name, rt::Any(name));
        }
        return {out, nullptr};
      }
      default:
        return {{}, yerror::NewCodef(ycode::CodeInvalidParameter, "unsupported OnDuplicate parameter type \"%s\"",
                                     onDuplicate.type()->name)};
    }
  }
  // With exclusions alone, the insert's own columns are the starting set: id, name and age without
  // id leave name and age. With neither setting, both the text and the map stay empty.
  if (!excluded.empty()) {
    out.OnDuplicateMap = rt::AnyMap::Make();
    for (const std::string& column : columnNames) {
      if (!contains(excluded, column)) out.OnDuplicateMap.Set(column, rt::Any(column));
    }
  }
  return {out, nullptr};
}

}  // namespace ydb
