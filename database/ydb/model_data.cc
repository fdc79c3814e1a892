// The data of a model's writes and the settings of its inserts.
#include <string>

#include "database/ydb/db.h"
#include "database/ydb/helpers.h"
#include "database/ydb/model.h"
#include "database/ydb/record.h"
#include "database/ydb/result.h"
#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "internal/reflection/reflection.h"
#include "internal/rt/panic.h"
#include "internal/rt/type.h"
#include "util/yconv/yconv.h"
#include "util/yutil/yutil.h"

namespace ydb {
namespace {

// The value a reflected element or record holds.
rt::Any held(const rt::Value& v) { return v.Interface(); }

}  // namespace

// Turns a value into rows by its underlying kind. A failed conversion ends the work and is
// reported in err, with the rows converted so far still in place, so callers must check err before
// using them.
Model::DataRows Model::dataToRows(const rt::Any& value) {
  DataRows out;
  auto convert = [&](const rt::Any& v) -> bool {
    auto [row, err] = db->ConvertDataForRecord(GetCtx(), v);
    if (err) {
      out.err = err;
      return false;
    }
    out.rows.Append(std::move(row));
    return true;
  };
  const reflection::OriginValueAndKindOutput origin = reflection::OriginValueAndKind(value);
  switch (origin.OriginKind) {
    case rt::Kind::Slice:
    case rt::Kind::Array:
      out.kind = DataRows::kList;
      // The first element decides for the whole list whether it holds structs; an empty list has
      // none to ask.
      if (origin.OriginValue.Len() > 0) out.doStruct = isDoStruct(held(origin.OriginValue.Index(0)));
      for (std::size_t i = 0; i < origin.OriginValue.Len(); ++i) {
        if (!convert(held(origin.OriginValue.Index(i)))) return out;
      }
      return out;
    case rt::Kind::Map:
      out.kind = DataRows::kOne;
      convert(value);
      return out;
    case rt::Kind::Struct: {
      out.doStruct = isDoStruct(held(origin.OriginValue));
      const rt::Type* t = origin.OriginValue.type();
      // A struct type with an Interfaces hook stands for a list and is unpacked into its items.
      // Any other struct is one row.
      if (!t->hooks.Interfaces) {
        out.kind = DataRows::kOne;
        convert(value);
        return out;
      }
      out.kind = DataRows::kList;
      for (const rt::Any& item : yconv::Interfaces(held(origin.OriginValue))) {
        if (!convert(item)) return out;
      }
      return out;
    }
    default:
      return out;
  }
}

rt::Ptr<Model> Model::doData(const rt::AnyList& values) {
  rt::Ptr<Model> m = getModel();
  if (values.Empty()) return m;
  if (values.Len() >= 2) {
    const std::string first = yconv::String(values[0]);
    // A placeholder in the first value makes it a piece of SQL and the rest its arguments:
    // ("age=age+?", 1) keeps the text and the argument 1. This is tested before the key and value
    // form, so a key cannot contain a question mark.
    if (first.find('?') != std::string::npos) {
      m->data = rt::Any(first);
      m->extraArgs = {};
      for (std::size_t i = 1; i < values.Len(); ++i) m->extraArgs.Append(copyConditionValue(values[i]));
      return m;
    }
    // ("name", "ann", "age") has three values and throws, naming "age" as the key left without a
    // value.
    if (values.Len() % 2 != 0) {
      rt::Throw(yerror::NewCodef(ycode::CodeInvalidParameter, "data key \"%s\" has no value",
                                 yconv::String(values[values.Len() - 1])));
    }
    rt::AnyMap pairs = rt::AnyMap::Make(values.Len() / 2);
    for (std::size_t i = 0; i + 1 < values.Len(); i += 2) pairs.Set(yconv::String(values[i]), values[i + 1]);
    m->data = rt::Any(std::move(pairs));
    return m;
  }
  const rt::Any& value = values[0];
  // Common row types are taken directly, without reflection. Maps are copied, so keys the caller
  // adds later do not reach the model.
  if (const auto* record = value.As<Record>()) {
    m->data = rt::Any(record->Map());
  } else if (const auto* map = value.As<rt::AnyMap>()) {
    m->data = rt::Any(yutil::MapCopy(*map));
  } else if (const auto* list = value.As<rt::Slice<rt::AnyMap>>()) {
    rt::Slice<rt::AnyMap> copies;
    for (const rt::AnyMap& row : *list) copies.Append(yutil::MapCopy(row));
    m->data = rt::Any(std::move(copies));
  } else if (const auto* result = value.As<Result>()) {
    m->data = rt::Any(result->List());
  } else {
    DataRows rows = m->dataToRows(value);
    if (rows.err) rt::Throw(rows.err);
    switch (rows.kind) {
      case DataRows::kList:
        if (rows.doStruct) m->option = m->option | optionOmitNilDataInternal;
        m->data = rt::Any(std::move(rows.rows));
        break;
      case DataRows::kOne:
        // Under this option the write filter drops nil entries, so a nil field of a single struct
        // leaves its column out of the statement.
        if (rows.doStruct) m->option = m->option | optionOmitNilData;
        m->data = rt::Any(rows.rows[0]);
        break;
      case DataRows::kNone:
        m->data = value;
        break;
    }
  }
  return m;
}

rt::Ptr<Model> Model::Batch(rt::Int n) {
  rt::Ptr<Model> m = getModel();
  m->batch = n;
  return m;
}

rt::Ptr<Model> Model::doOnDuplicate(bool excluded, const rt::AnyList& values) {
  // With nothing to set, the model itself is returned and not the one getModel gives.
  if (values.Empty()) return rt::Ptr<Model>(shared_from_this());
  rt::Ptr<Model> m = getModel();
  // A single value is stored as it came, several as one list.
  rt::Any setting = values.Len() == 1 ? values[0] : rt::Any(rt::AnyList(values.begin(), values.end()));
  (excluded ? m->onDuplicateEx : m->onDuplicate) = std::move(setting);
  return m;
}

// Reads then lose the soft-delete condition in formatCondition, and doDelete sends a real DELETE.
rt::Ptr<Model> Model::Unscoped() {
  rt::Ptr<Model> m = getModel();
  m->unscoped = true;
  return m;
}

}  // namespace ydb
