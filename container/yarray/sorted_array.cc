/*
 * Implements the parts of the sorted array that need the comparator or convert items of any type:
 * construction, sums and counts, text and JSON forms, and copies. The factory functions all end in
 * one constructor, which takes over the item buffer and sorts it. SetComparator and a successful
 * decode sort again under the same write lock that covered the change, so other threads of a safe
 * array don't see items out of order. The reading methods hold the shared lock for their whole
 * walk.
 */
#include "container/yarray/sorted_array.h"

#include "container/yarray/item_text.h"
#include "container/yarray/json_items.h"
#include "internal/deepcopy/deepcopy.h"
#include "internal/empty/empty.h"
#include "internal/rt/panic.h"
#include "internal/rt/ptr.h"
#include "util/yconv/yconv.h"

namespace yarray {

SortedArray::SortedArray(bool safe, rt::AnyList items, Comparator comparator)
    : SortedBase(safe, std::move(items)), comparator_(std::move(comparator)) {
  // No lock is taken, since no other thread can reach the object while it is being constructed.
  SortLocked();
}

SortedArray NewSortedArray(Comparator comparator, bool safe) {
  return NewSortedArraySize(0, std::move(comparator), safe);
}

SortedArray NewSortedArraySize(rt::Int cap, Comparator comparator, bool safe) {
  // Clamping comes before the cast: a cap of -1 would otherwise turn into a huge unsigned
  // capacity.
  return SortedArray(safe, rt::AnyList::Make(0, static_cast<std::size_t>(std::max<std::int64_t>(cap, 0))),
                     std::move(comparator));
}

SortedArray NewSortedArrayFrom(rt::AnyList array, Comparator comparator, bool safe) {
  return SortedArray(safe, std::move(array), std::move(comparator));
}

rt::Int SortedArray::Compare(const rt::Any& a, const rt::Any& b) const {
  if (!comparator_) rt::Throw(rt::Any(std::string("comparator is missing for sorted array")));
  return comparator_(a, b);
}

SortedArray& SortedArray::Merge(const rt::Any& value) {
  const rt::AnyList values = yconv::Interfaces(value);  // another array is read under its own lock first
  return AppendRange(values.begin(), values.end());
}

void SortedArray::SetComparator(Comparator comparator) {
  std::unique_lock lock(mu_);
  comparator_ = std::move(comparator);
  // The old order means nothing under the new comparator, so both change within one lock.
  SortLocked();
}

SortedArray& SortedArray::FilterNil() {
  std::unique_lock lock(mu_);
  TrimEnds([](const rt::Any& v) { return empty::IsNil(v); });
  return *this;
}

SortedArray& SortedArray::FilterEmpty() {
  std::unique_lock lock(mu_);
  TrimEnds([](const rt::Any& v) { return empty::IsEmpty(v); });
  return *this;
}

rt::Int SortedArray::Sum() const {
  std::shared_lock lock(mu_);
  std::int64_t sum = 0;
  for (const rt::Any& v : array_) sum += yconv::Int64(v);
  return sum;
}

std::string SortedArray::Join(std::string_view glue) const {
  std::shared_lock lock(mu_);
  std::string out;
  for (std::size_t i = 0; i < array_.Len(); ++i) {
    if (i > 0) out += glue;
    out += yconv::String(array_[i]);
  }
  return out;
}

rt::Map<rt::Any, rt::Int> SortedArray::CountValues() const {
  std::shared_lock lock(mu_);
  rt::Map<rt::Any, rt::Int> counts = rt::Map<rt::Any, rt::Int>::Make(array_.Len());
  // A new key starts from zero, so the items 1, 2, 2 give the counts 1 and 2.
  for (const rt::Any& v : array_) counts.Ref(v) += 1;
  return counts;
}

SortedArray SortedArray::Clone() const {
  std::shared_lock lock(mu_);
  // The items are copied because the constructor adopts and sorts its buffer, which must not be
  // the one this array still uses.
  return SortedArray(mu_.IsSafe(), Copy(array_), comparator_);
}

std::string SortedArray::String() const {
  std::shared_lock lock(mu_);
  std::string out = "[";
  for (std::size_t i = 0; i < array_.Len(); ++i) {
    if (i > 0) out += ',';
    detail::AppendItemText(out, yconv::String(array_[i]));
  }
  out += ']';
  return out;
}

rt::Result<rt::Bytes> SortedArray::MarshalJSON() const {
  std::shared_lock lock(mu_);
  return detail::MarshalItems(array_);
}

void SortedArray::EnsureComparator() {
  if (!comparator_) comparator_ = yutil::ComparatorString;
}

rt::error SortedArray::UnmarshalJSON(const rt::Bytes& b) {
  std::unique_lock lock(mu_);
  if (!comparator_) {
    // Gives a zero array real storage before decoding, so it no longer has the storage-less state
    // that marshals as null.
    array_ = rt::AnyList::Make(0);
    EnsureComparator();
  }
  if (rt::error err = detail::DecodeItems(b, &array_)) return err;
  SortLocked();
  return nullptr;
}

rt::error SortedArray::UnmarshalValue(const rt::Any& value) {
  std::unique_lock lock(mu_);
  EnsureComparator();
  rt::error err;
  if (detail::IsJSONText(value)) {
    err = detail::DecodeItems(yconv::Bytes(value), &array_);
  } else {
    array_ = yconv::Interfaces(value);
  }
  // Runs after a failed decode too, so whatever is then in array_ is put in order before err is
  // returned.
  SortLocked();
  return err;
}

rt::Any SortedArray::DeepCopy() const {
  std::shared_lock lock(mu_);
  rt::AnyList items = rt::AnyList::Make(0, array_.Len());
  for (const rt::Any& v : array_) items.Append(deepcopy::Copy(v));
  // Only the lock mode, the copied items and the comparator are handed over; unique mode is not.
  return rt::Any(rt::New<SortedArray>(SortedArray(mu_.IsSafe(), std::move(items), comparator_)));
}

}  // namespace yarray
