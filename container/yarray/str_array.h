// StrArray: the ordered, growable list of texts.
//
//   yarray::StrArray a = yarray::NewStrArray();
//   a.Append({"b", "a"});
//   a.Search("a");          // 1
//   a.Join(",");            // "b,a"
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "container/yarray/array_base.h"
#include "internal/rt/any.h"
#include "internal/rt/error.h"
#include "internal/rt/map.h"
#include "internal/rt/record.h"

namespace yarray {

// A zero StrArray is a working, empty, unsafe array without storage. Copies
// share the items' buffer and the lock, as copies of a Go struct do; hold
// one array and pass references to it.
class StrArray : public detail::ArrayBase<StrArray, std::string> {
 public:
  YX_RECORD(StrArray, "github.com/yondo/yx/container/yarray");

  StrArray() = default;
  StrArray(bool safe, rt::Strings items) : ArrayBase(safe, std::move(items)) {}

  rt::error Set(rt::Int index, std::string value);
  StrArray& SetArray(rt::Strings array);
  // Overwrites the first items, as many as both lists have.
  StrArray& Replace(const rt::Strings& array);
  rt::error InsertBefore(rt::Int index, std::initializer_list<std::string> values);
  rt::error InsertAfter(rt::Int index, std::initializer_list<std::string> values);
  // Removes the first item equal to value.
  bool RemoveValue(std::string_view value);
  StrArray& RemoveValues(std::initializer_list<std::string_view> values);
  StrArray& PushLeft(std::initializer_list<std::string> values);
  StrArray& PushRight(std::initializer_list<std::string> values);
  StrArray& Append(std::initializer_list<std::string> values) { return PushRight(values); }
  // One value, moved in.
  StrArray& Append(std::string value);
  // Keeps the first occurrence of each text.
  StrArray& Unique();
  rt::error Fill(rt::Int startIndex, rt::Int num, const std::string& value);
  // Grows to |size| items with copies of value: at the end for a positive
  // size, in front for a negative one.
  StrArray& Pad(rt::Int size, const std::string& value);
  StrArray& Shuffle();
  StrArray& Reverse();
  StrArray& Sort(bool reverse = false);
  StrArray& SortFunc(const std::function<bool(const std::string&, const std::string&)>& less);
  StrArray& FilterEmpty();
  StrArray& Walk(const std::function<std::string(const std::string&)>& f);
  // Appends the texts that yconv::Strings makes of value.
  StrArray& Merge(const rt::Any& value);
  // f(items) under the write lock; items may change in place.
  StrArray& LockFunc(const std::function<void(rt::Strings)>& f);

  rt::Int Search(std::string_view value) const;
  bool Contains(std::string_view value) const { return Search(value) != -1; }
  // Contains under Unicode simple case folding.
  bool ContainsI(std::string_view value) const;
  // The items' yconv::Int64 values added up.
  rt::Int Sum() const;
  rt::Map<std::string, rt::Int> CountValues() const;
  std::string Join(std::string_view glue) const;
  StrArray Clone() const;

  // Hooks of the conversions, the JSON codec and the deep copy.
  std::string String() const;
  rt::AnyList Interfaces() const;
  rt::Result<rt::Bytes> MarshalJSON() const;
  rt::error UnmarshalJSON(const rt::Bytes& b);
  rt::error UnmarshalValue(const rt::Any& value);
  rt::Any DeepCopy() const;

  YX_YARRAY_ARRAY_METHODS;
  YX_METHOD(Fill);
  YX_METHOD(Set);

 private:
  rt::error IndexError(std::int64_t index) const;
  std::int64_t SearchLocked(std::string_view value) const;
};

StrArray NewStrArray(bool safe = false);
// size empty texts with room for cap.
StrArray NewStrArraySize(rt::Int size, rt::Int cap, bool safe = false);
// Adopts array as the items, without copying.
StrArray NewStrArrayFrom(rt::Strings array, bool safe = false);

}  // namespace yarray
