// A row of a query: its columns in the order the database gave them, each
// with its value, looked up by name.
//
//   ydb::Record r;
//   r.Set("id", yvar::New(rt::Int(7)));
//   r.Set("name", nullptr);               // a null column: present, no value
//   r.Get("id")->Int();                   // 7
//   r.Map();                              // {"id": 7, "name": nil}
//   User u{};
//   rt::error err = r.Struct(&u);         // fields by "orm" tag, then name
//
// A Record is a handle, as a Go map is: copies share the columns. A
// default-made record has none.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "container/ymap/ymap.h"
#include "container/yvar/yvar.h"
#include "database/ydb/config.h"
#include "internal/rt/any.h"
#include "internal/rt/error.h"
#include "internal/rt/ptr.h"
#include "internal/rt/record.h"
#include "util/yconv/yconv.h"

namespace ydb {

class Record {
 public:
  YX_RECORD(Record, kPkgPath);
  Record() = default;

  // Adds the column at the end, or replaces its value when it is there.
  void Set(std::string_view column, rt::Ptr<yvar::Var> value);
  // The column's value; null when the record lacks the column or it is null.
  rt::Ptr<yvar::Var> Get(std::string_view column) const;
  bool Has(std::string_view column) const;
  std::size_t Len() const { return data_ ? data_->names.size() : 0; }
  bool IsEmpty() const { return Len() == 0; }
  // The i-th column's name and value, in column order.
  const std::string& Column(std::size_t i) const { return data_->names[i]; }
  const rt::Ptr<yvar::Var>& Value(std::size_t i) const { return data_->values[i]; }

  // Column name to the value its Var holds (nil for a null column), made
  // anew on each call.
  rt::AnyMap Map() const;
  // The same map as an unlocked ymap.
  rt::Ptr<ymap::StrAnyMap> YMap() const;
  std::string Json() const;
  std::string Xml(std::string_view root = {}) const;
  // Fills the target with the columns, "orm" tags first. An empty record
  // leaves a target whose pointer chain ends in nil alone; any other target
  // gets ysql::ErrNoRows().
  rt::error Struct(const yconv::Pointer& target) const;

  // Hooks: a record converts and encodes as its map.
  rt::Any MapStrAny() const { return rt::Any(Map()); }
  rt::Result<rt::Bytes> MarshalJSON() const;

 private:
  struct Data {
    std::vector<std::string> names;
    std::vector<rt::Ptr<yvar::Var>> values;
  };
  std::ptrdiff_t Find(std::string_view column) const;

  std::shared_ptr<Data> data_;
};

}  // namespace ydb
