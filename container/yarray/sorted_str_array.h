// SortedStrArray: texts kept in ascending byte-wise order.
//
//   yarray::SortedStrArray names = yarray::NewSortedStrArray();
//   names.Append({"c", "a", "b"});   // a, b, c
//   names.Search("b");               // 1
#pragma once

#include <string>
#include <string_view>

#include "container/yarray/sorted_base.h"
#include "internal/rt/any.h"
#include "internal/rt/error.h"
#include "internal/rt/map.h"
#include "internal/rt/record.h"

namespace yarray {

// A zero SortedStrArray is a working, empty, unsafe array.
class SortedStrArray : public detail::SortedBase<SortedStrArray, std::string> {
 public:
  YX_RECORD(SortedStrArray, "github.com/yondo/yx/container/yarray");

  SortedStrArray() = default;
  // Adopts items and sorts them.
  SortedStrArray(bool safe, rt::Strings items);

  // -1, 0 or 1 by byte-wise order.
  int Compare(const std::string& a, const std::string& b) const { return a == b ? 0 : (a < b ? -1 : 1); }

  // Appends the texts yconv::Strings makes of value.
  SortedStrArray& Merge(const rt::Any& value);
  // Removes the empty texts at the start (where sorting puts them all).
  SortedStrArray& FilterEmpty();
  // Contains under Unicode simple case folding.
  bool ContainsI(std::string_view value) const;

  rt::Int Sum() const;
  std::string Join(std::string_view glue) const;
  rt::Map<std::string, rt::Int> CountValues() const;
  SortedStrArray Clone() const;

  std::string String() const;
  rt::AnyList Interfaces() const;
  rt::Result<rt::Bytes> MarshalJSON() const;
  rt::error UnmarshalJSON(const rt::Bytes& b);
  rt::error UnmarshalValue(const rt::Any& value);
  rt::Any DeepCopy() const;

  YX_YARRAY_ARRAY_METHODS;
  YX_YARRAY_SORTED_METHODS;
};

SortedStrArray NewSortedStrArray(bool safe = false);
SortedStrArray NewSortedStrArraySize(rt::Int cap, bool safe = false);
// Adopts array and sorts it in place.
SortedStrArray NewSortedStrArrayFrom(rt::Strings array, bool safe = false);

}  // namespace yarray
