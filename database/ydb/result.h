// The rows of a query, in the order the database returned them.
//
//   ydb::Result res = ...;                     // from DoQuery
//   for (const ydb::Record& row : res) row.Get("id")->Int();
//   res.Array("id");                           // every row's id
//   res.MapKeyInt("id");                       // id to the row's map
//   res.Chunk(100);                            // groups of at most 100 rows
//   std::vector<User> users;
//   rt::error err = res.Structs(&users);
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "container/yvar/yvar.h"
#include "database/ydb/record.h"
#include "internal/rt/any.h"
#include "internal/rt/error.h"
#include "internal/rt/map.h"
#include "internal/rt/record.h"
#include "util/yconv/yconv.h"

namespace ydb {

class Result {
 public:
  YX_RECORD(Result, kPkgPath);
  Result() = default;
  explicit Result(std::vector<Record> rows) : rows_(std::move(rows)) {}

  void Append(Record row) { rows_.push_back(std::move(row)); }
  bool IsEmpty() const { return rows_.empty(); }
  rt::Int Len() const { return static_cast<rt::Int>(rows_.size()); }
  rt::Int Size() const { return Len(); }
  const Record& operator[](std::size_t i) const { return rows_[i]; }
  std::vector<Record>::const_iterator begin() const { return rows_.begin(); }
  std::vector<Record>::const_iterator end() const { return rows_.end(); }
  const std::vector<Record>& Rows() const { return rows_; }

  // One plain map per row.
  rt::Slice<rt::AnyMap> List() const;
  std::string Json() const;
  std::string Xml(std::string_view root = {}) const;
  // Each row's value of the column (the first row's first column when none
  // is named); null where a row lacks it or it is null.
  yvar::Vars Array(std::string_view column = {}) const;
  // Consecutive groups of at most size rows sharing the records; none for
  // a size below 1.
  std::vector<Result> Chunk(rt::Int size) const;
  // Key text to a Var holding the row of that key; when any key occurs
  // twice, every key maps to a Var holding the list of its rows.
  rt::Map<std::string, rt::Ptr<yvar::Var>> MapKeyValue(std::string_view column) const;
  // The column's value to the row's map (or record); rows without the
  // column are skipped, a later row replaces an earlier one of equal key.
  rt::Map<std::string, rt::AnyMap> MapKeyStr(std::string_view column) const;
  rt::Map<rt::Int, rt::AnyMap> MapKeyInt(std::string_view column) const;
  rt::Map<rt::Uint, rt::AnyMap> MapKeyUint(std::string_view column) const;
  rt::Map<std::string, Record> RecordKeyStr(std::string_view column) const;
  rt::Map<rt::Int, Record> RecordKeyInt(std::string_view column) const;
  rt::Map<rt::Uint, Record> RecordKeyUint(std::string_view column) const;
  // Fills a list of records (or of record pointers), one per row, "orm"
  // tags first.
  rt::error Structs(const yconv::Pointer& target) const;

  // Hooks: a result converts and encodes as its list of maps.
  rt::Any Interfaces() const;
  rt::Result<rt::Bytes> MarshalJSON() const;

  // Binds the rows to the attribute bindToAttrName of every element of the
  // list the target refers to (a list of records or record references):
  // row i to element i, or, with a relation text
  // "ResultFieldName:BindToAttrName" (optionally after the name of the
  // element's attribute that holds the key), the rows whose column matches
  // the element's attribute. A list attribute takes every matching row, a
  // record attribute the first. An empty list gets one element per row.
  template <class... S>
  rt::error ScanList(const yconv::Pointer& structSlicePointer, std::string_view bindToAttrName,
                     const S&... relationAttrNameAndFields) const {
    return scanList(structSlicePointer, bindToAttrName, rt::Strings{std::string(relationAttrNameAndFields)...});
  }
  rt::error scanList(const yconv::Pointer& structSlicePointer, std::string_view bindToAttrName,
                     const rt::Strings& relationAttrNameAndFields) const;

 private:
  std::vector<Record> rows_;
};

}  // namespace ydb
