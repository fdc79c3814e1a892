/*
 * Keeps a row as two parallel lists, where index i in both is one column. Set is the only writer
 * and looks the name up first, so a name appears once and the lists stay equally long. The
 * conversions all start from Map, so JSON, XML and struct filling see the same values.
 */
#include "database/ydb/record.h"

#include "database/ysql/errors.h"
#include "encoding/yjson/yjson.h"
#include "internal/json/json.h"
#include "internal/rt/value.h"

namespace ydb {
namespace {

// Whether following the target's pointers (and interfaces) ends in nil.
bool endsInNil(const yconv::Pointer& target) {
  rt::Value v = target.is_cpp_pointer() || target.any().IsNil() ? target.value() : rt::Value::Of(target.any());
  if (!v.IsValid()) return true;
  // Each step goes one reference deeper. A pointer to a null rt::Ptr is not nil itself but its
  // element is, giving true; a pointer to a plain record stops at the record, giving false.
  while (v.kind() == rt::Kind::Ptr || v.kind() == rt::Kind::Interface) {
    if (v.IsNil()) return true;
    v = v.Elem();
  }
  return false;
}

}  // namespace

std::ptrdiff_t Record::Find(std::string_view column) const {
  if (!data_) return -1;
  for (std::size_t i = 0; i < data_->names.size(); ++i) {
    if (data_->names[i] == column) return static_cast<std::ptrdiff_t>(i);
  }
  return -1;
}

void Record::Set(std::string_view column, rt::Ptr<yvar::Var> value) {
  // The columns are made on the first Set, so a copy taken before that has nothing to share and
  // stays separate.
  if (!data_) data_ = std::make_shared<Data>();
  const std::ptrdiff_t i = Find(column);
  if (i >= 0) {
    data_->values[static_cast<std::size_t>(i)] = std::move(value);
    return;
  }
  data_->names.emplace_back(column);
  data_->values.push_back(std::move(value));
}

rt::Ptr<yvar::Var> Record::Get(std::string_view column) const {
  const std::ptrdiff_t i = Find(column);
  return i < 0 ? rt::Ptr<yvar::Var>() : data_->values[static_cast<std::size_t>(i)];
}

bool Record::Has(std::string_view column) const { return Find(column) >= 0; }

rt::AnyMap Record::Map() const {
  rt::AnyMap m = rt::AnyMap::Make(Len());
  for (std::size_t i = 0; i < Len(); ++i) {
    const rt::Ptr<yvar::Var>& v = data_->values[i];
    // A null Var becomes nil under its name, so the map has as many keys as the record has
    // columns.
    m.Set(data_->names[i], v ? v->Val() : rt::Any());
  }
  return m;
}

rt::Ptr<ymap::StrAnyMap> Record::YMap() const { return rt::New<ymap::StrAnyMap>(Map(), false); }

std::string Record::Json() const {
  auto [bytes, err] = yjson::NewWithTag(rt::Any(Map()), "json")->ToJson();
  return rt::ToString(bytes);
}

std::string Record::Xml(std::string_view root) const {
  auto [bytes, err] = yjson::NewWithTag(rt::Any(Map()), "json")->ToXml(root);
  return rt::ToString(bytes);
}

rt::Result<rt::Bytes> Record::MarshalJSON() const { return json::Marshal(rt::Any(Map())); }

rt::error Record::Struct(const yconv::Pointer& target) const {
  if (!IsEmpty()) return yconv::StructTag(rt::Any(Map()), target, "orm");
  if (endsInNil(target)) return nullptr;
  return ysql::ErrNoRows();
}

}  // namespace ydb
