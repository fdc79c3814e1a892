/*
 * Implements the parts of a sorted text array that need conversion, text or JSON helpers;
 * insertion, search and sorting come from SortedBase. Its binary search works only on ordered
 * items, so the constructor and both unmarshal methods finish with SortLocked, and Merge inserts
 * through AppendRange. Readers take the shared lock and writers the exclusive one.
 */
#include "container/yarray/sorted_str_array.h"

#include <algorithm>

#include "container/yarray/item_text.h"
#include "container/yarray/json_items.h"
#include "internal/rt/ptr.h"
#include "container/yarray/text_items.h"
#include "util/yconv/yconv.h"

namespace yarray {

// SortLocked runs without a lock here, since no other thread can reach the object yet.
SortedStrArray::SortedStrArray(bool safe, rt::Strings items) : SortedBase(safe, std::move(items)) { SortLocked(); }

SortedStrArray NewSortedStrArray(bool safe) { return NewSortedStrArraySize(0, safe); }

// A negative cap counts as 0; cap only reserves room, the array starts empty.
SortedStrArray NewSortedStrArraySize(rt::Int cap, bool safe) {
  return SortedStrArray(safe, rt::Strings::Make(0, static_cast<std::size_t>(std::max<std::int64_t>(cap, 0))));
}

SortedStrArray NewSortedStrArrayFrom(rt::Strings array, bool safe) { return SortedStrArray(safe, std::move(array)); }

// Takes no lock itself because AppendRange does; each text goes through InsertSorted, so unique
// mode skips those already held.
SortedStrArray& SortedStrArray::Merge(const rt::Any& value) {
  const rt::Strings values = yconv::Strings(value);  // another array is read under its own lock first
  return AppendRange(values.begin(), values.end());
}

// The empty text is the smallest, so TrimEnds finds them all at the front: "", "", "a" becomes
// "a".
SortedStrArray& SortedStrArray::FilterEmpty() {
  std::unique_lock lock(mu_);
  TrimEnds([](const std::string& s) { return s.empty(); });
  return *this;
}

// Byte-wise order puts "B" before "a", so spellings differing in case need not be neighbours and
// BinSearch cannot serve here.
bool SortedStrArray::ContainsI(std::string_view value) const {
  std::shared_lock lock(mu_);
  return detail::ContainsFold(array_, value);
}

rt::Int SortedStrArray::Sum() const {
  std::shared_lock lock(mu_);
  return detail::SumTexts(array_);
}

std::string SortedStrArray::Join(std::string_view glue) const {
  std::shared_lock lock(mu_);
  return detail::JoinTexts(array_, glue);
}

rt::Map<std::string, rt::Int> SortedStrArray::CountValues() const {
  std::shared_lock lock(mu_);
  return detail::CountTexts(array_);
}

SortedStrArray SortedStrArray::Clone() const {
  std::shared_lock lock(mu_);
  return SortedStrArray(mu_.IsSafe(), Copy(array_));
}

std::string SortedStrArray::String() const {
  std::shared_lock lock(mu_);
  std::string out = "[";
  for (std::size_t i = 0; i < array_.Len(); ++i) {
    if (i > 0) out += ',';
    detail::AppendItemText(out, array_[i]);
  }
  out += ']';
  return out;
}

rt::AnyList SortedStrArray::Interfaces() const {
  std::shared_lock lock(mu_);
  return detail::TextsAsAnys(array_);
}

rt::Result<rt::Bytes> SortedStrArray::MarshalJSON() const {
  std::shared_lock lock(mu_);
  return detail::MarshalItems(array_);
}

rt::error SortedStrArray::UnmarshalJSON(const rt::Bytes& b) {
  std::unique_lock lock(mu_);
  if (rt::error err = detail::DecodeItems(b, &array_)) return err;
  SortLocked();
  return nullptr;
}

// A decoding error is returned only after the sort, so items left in array_ are in order then too.
rt::error SortedStrArray::UnmarshalValue(const rt::Any& value) {
  std::unique_lock lock(mu_);
  rt::error err;
  if (detail::IsJSONText(value)) {
    err = detail::DecodeItems(yconv::Bytes(value), &array_);
  } else {
    array_ = yconv::Strings(value);
  }
  SortLocked();
  return err;
}

rt::Any SortedStrArray::DeepCopy() const { return rt::Any(rt::New<SortedStrArray>(Clone())); }

}  // namespace yarray
