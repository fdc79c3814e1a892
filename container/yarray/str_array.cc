/*
 * Implements an ordered list of texts whose methods run under the array's own lock: exclusive for
 * those that change items, shared for those that read. SearchLocked and IndexError take no lock
 * and are called with it already held. Methods that can be given a bad index return an error and
 * leave the items alone, while most other changes return the array for chaining. Counting,
 * joining, summing and JSON go to shared helpers, which get the items while the lock is held.
 */
#include "container/yarray/str_array.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_set>

#include "container/yarray/json_items.h"
#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "internal/rt/ptr.h"
#include "container/yarray/text_items.h"
#include "text/ystr/ystr.h"
#include "util/yconv/yconv.h"

namespace yarray {

// Make(0) gives empty storage rather than none, so a new array marshals as [], where a zero
// StrArray gives null.
StrArray NewStrArray(bool safe) { return StrArray(safe, rt::Strings::Make(0)); }

// Negative sizes and capacities count as 0.
StrArray NewStrArraySize(rt::Int size, rt::Int cap, bool safe) {
  return StrArray(safe, rt::Strings::Make(static_cast<std::size_t>(std::max<std::int64_t>(size, 0)),
                                          static_cast<std::size_t>(std::max<std::int64_t>(cap, 0))));
}

StrArray NewStrArrayFrom(rt::Strings array, bool safe) { return StrArray(safe, std::move(array)); }

// The second number is the length, not the last valid index: Set(3, ...) on three items reports
// "index 3 out of array range 3". Callers hold the lock while Size() is read here.
rt::error StrArray::IndexError(std::int64_t index) const {
  return yerror::NewCodef(ycode::CodeInvalidParameter, "index %d out of array range %d", index, Size());
}

rt::error StrArray::Set(rt::Int index, std::string value) {
  std::unique_lock lock(mu_);
  if (!InRange(index)) return IndexError(index);
  array_[static_cast<std::size_t>(index)] = std::move(value);
  return nullptr;
}

// Copies of an rt::Strings share storage, so a caller that keeps its own handle can still change
// these items, and does so outside the lock.
StrArray& StrArray::SetArray(rt::Strings array) {
  std::unique_lock lock(mu_);
  array_ = std::move(array);
  return *this;
}

// Never changes the length: x, y, z, w over a, b, c gives x, y, z.
StrArray& StrArray::Replace(const rt::Strings& array) {
  std::unique_lock lock(mu_);
  const std::size_t n = std::min(array.Len(), array_.Len());
  std::copy(array.begin(), array.begin() + n, array_.begin());
  return *this;
}

// The index must name an existing item, so an empty array accepts none; adding behind the last
// item is InsertAfter's job.
rt::error StrArray::InsertBefore(rt::Int index, std::initializer_list<std::string> values) {
  std::unique_lock lock(mu_);
  if (!InRange(index)) return IndexError(index);
  InsertAt(static_cast<std::size_t>(index), values.begin(), values.end());
  return nullptr;
}

rt::error StrArray::InsertAfter(rt::Int index, std::initializer_list<std::string> values) {
  std::unique_lock lock(mu_);
  if (!InRange(index)) return IndexError(index);
  // index + 1 is at most the length, so inserting after the last item appends.
  InsertAt(static_cast<std::size_t>(index) + 1, values.begin(), values.end());
  return nullptr;
}

// The caller must hold the lock, shared or exclusive. Scans from the front and gives the first
// match, or -1.
std::int64_t StrArray::SearchLocked(std::string_view value) const {
  auto it = std::find(array_.begin(), array_.end(), value);
  return it == array_.end() ? -1 : it - array_.begin();
}

bool StrArray::RemoveValue(std::string_view value) {
  std::unique_lock lock(mu_);
  const std::int64_t i = SearchLocked(value);
  if (i < 0) return false;
  RemoveAt(static_cast<std::size_t>(i));
  return true;
}

// Each value removes at most one item, so a value listed twice removes two. The search starts
// afresh after every removal because the later items have moved.
StrArray& StrArray::RemoveValues(std::initializer_list<std::string_view> values) {
  std::unique_lock lock(mu_);
  for (std::string_view v : values) {
    const std::int64_t i = SearchLocked(v);
    if (i >= 0) RemoveAt(static_cast<std::size_t>(i));
  }
  return *this;
}

StrArray& StrArray::PushLeft(std::initializer_list<std::string> values) {
  std::unique_lock lock(mu_);
  InsertAt(0, values.begin(), values.end());
  return *this;
}

// Elements of an initializer_list are const, so these texts are copied; Append(std::string) can
// move its one value.
StrArray& StrArray::PushRight(std::initializer_list<std::string> values) {
  std::unique_lock lock(mu_);
  for (const std::string& v : values) array_.Append(v);
  return *this;
}

StrArray& StrArray::Append(std::string value) {
  std::unique_lock lock(mu_);
  array_.Append(std::move(value));
  return *this;
}

StrArray& StrArray::Unique() {
  std::unique_lock lock(mu_);
  // The views point into array_, so its items must stay untouched until the loop ends. That is why
  // the survivors are collected in a separate list.
  std::unordered_set<std::string_view> seen;
  rt::Strings kept = rt::Strings::Make(0, array_.Len());
  for (const std::string& s : array_) {
    if (seen.insert(s).second) kept.Append(s);
  }
  array_ = std::move(kept);
  return *this;
}

rt::error StrArray::Fill(rt::Int startIndex, rt::Int num, const std::string& value) {
  std::unique_lock lock(mu_);
  // A start equal to the length is allowed and means appending; only a gap behind the last item is
  // refused.
  if (startIndex < 0 || startIndex > Size()) return IndexError(startIndex);
  // Size() is read again on each pass because Append grows the array. Fill(1, 3, "z") on a, b, c
  // overwrites 1 and 2, then appends one: a, z, z, z. A num of 0 or less changes nothing.
  for (std::int64_t i = startIndex; i < startIndex + num; ++i) {
    if (i < Size()) {
      array_[static_cast<std::size_t>(i)] = value;
    } else {
      array_.Append(value);
    }
  }
  return nullptr;
}

// The sign of size only picks the end. Pad(-5, "p") on two items wants 5, so three copies go in at
// index 0; an array already long enough is left alone.
StrArray& StrArray::Pad(rt::Int size, const std::string& value) {
  std::unique_lock lock(mu_);
  const std::int64_t want = std::abs(static_cast<std::int64_t>(size));
  if (size == 0 || want <= Size()) return *this;
  const std::vector<std::string> pad(static_cast<std::size_t>(want - Size()), value);
  InsertAt(size > 0 ? array_.Len() : 0, pad.begin(), pad.end());
  return *this;
}

// Works by swaps alone, so items change places but none is lost or repeated.
StrArray& StrArray::Shuffle() {
  std::unique_lock lock(mu_);
  const rt::Slice<rt::Int> perm = yrand::Perm(Size());
  for (std::size_t i = 0; i < perm.Len(); ++i) std::swap(array_[i], array_[static_cast<std::size_t>(perm[i])]);
  return *this;
}

StrArray& StrArray::Reverse() {
  std::unique_lock lock(mu_);
  std::reverse(array_.begin(), array_.end());
  return *this;
}

// Order is byte-wise, so "B" sorts before "a".
StrArray& StrArray::Sort(bool reverse) {
  std::unique_lock lock(mu_);
  if (reverse) {
    std::sort(array_.begin(), array_.end(), std::greater<>());
  } else {
    std::sort(array_.begin(), array_.end());
  }
  return *this;
}

// less must be a strict weak ordering, as std::sort demands, so it has to return false for equal
// texts. It runs under the write lock and must not call locking methods of this array when the
// array is safe. Items that less treats as equal may end up in either order.
StrArray& StrArray::SortFunc(const std::function<bool(const std::string&, const std::string&)>& less) {
  std::unique_lock lock(mu_);
  std::sort(array_.begin(), array_.end(), less);
  return *this;
}

StrArray& StrArray::FilterEmpty() {
  std::unique_lock lock(mu_);
  // std::remove moves the kept texts forward and returns their new end, and Sub cuts there: "", a,
  // "", b, "" keeps the first 2 places.
  array_ = array_.Sub(0, static_cast<std::size_t>(std::remove(array_.begin(), array_.end(), "") - array_.begin()));
  return *this;
}

// If f throws, the items before the current one keep their new values.
StrArray& StrArray::Walk(const std::function<std::string(const std::string&)>& f) {
  std::unique_lock lock(mu_);
  for (std::string& s : array_) s = f(s);
  return *this;
}

// Converting before locking also lets a safe array be merged into itself: with the write lock
// held, reading it through its shared lock would block forever.
StrArray& StrArray::Merge(const rt::Any& value) {
  const rt::Strings texts = yconv::Strings(value);  // another array is read under its own lock first
  std::unique_lock lock(mu_);
  for (const std::string& s : texts) array_.Append(s);
  return *this;
}

// f gets its own handle on the same storage. Writes to items show here, but appending to that
// handle does not change this array's length.
StrArray& StrArray::LockFunc(const std::function<void(rt::Strings)>& f) {
  std::unique_lock lock(mu_);
  f(array_);
  return *this;
}

rt::Int StrArray::Search(std::string_view value) const {
  std::shared_lock lock(mu_);
  return SearchLocked(value);
}

bool StrArray::ContainsI(std::string_view value) const {
  std::shared_lock lock(mu_);
  return detail::ContainsFold(array_, value);
}

rt::Int StrArray::Sum() const {
  std::shared_lock lock(mu_);
  return detail::SumTexts(array_);
}

rt::Map<std::string, rt::Int> StrArray::CountValues() const {
  std::shared_lock lock(mu_);
  return detail::CountTexts(array_);
}

std::string StrArray::Join(std::string_view glue) const {
  std::shared_lock lock(mu_);
  return detail::JoinTexts(array_, glue);
}

// The clone gets its own items and the same safe setting, unlike a plain copy of the object, which
// shares the buffer.
StrArray StrArray::Clone() const {
  std::shared_lock lock(mu_);
  return StrArray(mu_.IsSafe(), Copy(array_));
}

std::string StrArray::String() const {
  std::shared_lock lock(mu_);
  std::string out = "[";
  for (std::size_t i = 0; i < array_.Len(); ++i) {
    if (i > 0) out += ',';
    out += '"';
    // The raw string holds two characters, the quote and the backslash, so these are what gets
    // escaped: b" is written as "b\"".
    out += ystr::QuoteMeta(array_[i], R"("\)");
    out += '"';
  }
  out += ']';
  return out;
}

rt::AnyList StrArray::Interfaces() const {
  std::shared_lock lock(mu_);
  return detail::TextsAsAnys(array_);
}

rt::Result<rt::Bytes> StrArray::MarshalJSON() const {
  std::shared_lock lock(mu_);
  return detail::MarshalItems(array_);
}

rt::error StrArray::UnmarshalJSON(const rt::Bytes& b) {
  std::unique_lock lock(mu_);
  // A zero array has no storage; it gets an empty one before the decoder runs.
  if (array_.IsNil()) array_ = rt::Strings::Make(0);
  return detail::DecodeItems(b, &array_);
}

// Text counts as JSON and must decode, so "a,b" fails instead of becoming an item. Other values
// are converted, which reports no error: the list 1, 2.5 becomes "1", "2.5".
rt::error StrArray::UnmarshalValue(const rt::Any& value) {
  std::unique_lock lock(mu_);
  if (detail::IsJSONText(value)) return detail::DecodeItems(yconv::Bytes(value), &array_);
  array_ = yconv::Strings(value);
  return nullptr;
}

// The Any holds an rt::Ptr<StrArray>, not a StrArray, so that is the type to ask for when reading
// it back. Clone takes the lock.
rt::Any StrArray::DeepCopy() const { return rt::Any(rt::New<StrArray>(Clone())); }

}  // namespace yarray
