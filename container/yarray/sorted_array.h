// SortedArray: values of any type kept ascending under a comparator.
//
//   yarray::SortedArray a = yarray::NewSortedArray(yutil::ComparatorString);
//   a.Append({3, 1, 2});   // 1, 2, 3
//   a.Contains(2);         // true
#pragma once

#include <string>
#include <string_view>

#include "container/yarray/sorted_base.h"
#include "internal/rt/any.h"
#include "internal/rt/error.h"
#include "internal/rt/map.h"
#include "internal/rt/record.h"
#include "util/yutil/yutil.h"

namespace yarray {

using yutil::Comparator;

// A zero SortedArray has no comparator: it works until two items have to
// be compared, which panics with "comparator is missing for sorted array".
class SortedArray : public detail::SortedBase<SortedArray, rt::Any> {
 public:
  YX_RECORD(SortedArray, "github.com/yondo/yx/container/yarray");

  SortedArray() = default;
  // Adopts items and sorts them.
  SortedArray(bool safe, rt::AnyList items, Comparator comparator);

  rt::Int Compare(const rt::Any& a, const rt::Any& b) const;

  // Appends the values yconv::Interfaces makes of value.
  SortedArray& Merge(const rt::Any& value);
  // Installs comparator and re-sorts.
  void SetComparator(Comparator comparator);
  // Remove the nil (empty) items at the start and at the end.
  SortedArray& FilterNil();
  SortedArray& FilterEmpty();

  // The items' yconv::Int64 values added up (nil counts 0).
  rt::Int Sum() const;
  std::string Join(std::string_view glue) const;
  rt::Map<rt::Any, rt::Int> CountValues() const;
  // Unique mode is not copied.
  SortedArray Clone() const;

  std::string String() const;
  rt::AnyList Interfaces() const { return Slice(); }
  rt::Result<rt::Bytes> MarshalJSON() const;
  rt::error UnmarshalJSON(const rt::Bytes& b);
  rt::error UnmarshalValue(const rt::Any& value);
  rt::Any DeepCopy() const;

  YX_YARRAY_ARRAY_METHODS;
  YX_YARRAY_SORTED_METHODS;
  YX_METHOD(SetComparator);

 private:
  void EnsureComparator();
  Comparator comparator_;
};

SortedArray NewSortedArray(Comparator comparator, bool safe = false);
SortedArray NewSortedArraySize(rt::Int cap, Comparator comparator, bool safe = false);
// Adopts array and sorts it in place.
SortedArray NewSortedArrayFrom(rt::AnyList array, Comparator comparator, bool safe = false);

}  // namespace yarray
