// The part every array of the package shares: the optional lock, the items
// as a window onto one buffer, and the positional operations (reads,
// removals, pops, ranges, random picks, walks). Self is the array class,
// which the chaining operations return; T is its item type.
#pragma once

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <shared_mutex>
#include <utility>

#include "internal/rt/method.h"
#include "internal/rt/scalar.h"
#include "internal/rt/slice.h"
#include "internal/rwmutex/rwmutex.h"
#include "util/yrand/yrand.h"

namespace yarray::detail {

template <class Self, class T>
class ArrayBase {
 public:
  using Items = rt::Slice<T>;

  // The item at index and true; the zero item and false out of range.
  std::pair<T, bool> Get(rt::Int index) const {
    std::shared_lock lock(mu_);
    if (!InRange(index)) return {T{}, false};
    return {array_[static_cast<std::size_t>(index)], true};
  }
  T At(rt::Int index) const { return Get(index).first; }
  rt::Int Len() const {
    std::shared_lock lock(mu_);
    return Size();
  }
  bool IsEmpty() const { return Len() == 0; }

  // Safe: a copy of the items; unsafe: a view of them.
  Items Slice() const {
    if (!mu_.IsSafe()) return array_;
    std::shared_lock lock(mu_);
    return Copy(array_);
  }

  std::pair<T, bool> Remove(rt::Int index) {
    std::unique_lock lock(mu_);
    if (!InRange(index)) return {T{}, false};
    return {RemoveAt(static_cast<std::size_t>(index)), true};
  }
  std::pair<T, bool> PopLeft() {
    std::unique_lock lock(mu_);
    if (array_.Empty()) return {T{}, false};
    return {RemoveAt(0), true};
  }
  std::pair<T, bool> PopRight() {
    std::unique_lock lock(mu_);
    if (array_.Empty()) return {T{}, false};
    return {RemoveAt(array_.Len() - 1), true};
  }
  std::pair<T, bool> PopRand() {
    std::unique_lock lock(mu_);
    if (array_.Empty()) return {T{}, false};
    return {RemoveAt(RandIndex()), true};
  }
  // min(size, Len()) random items without repeats, in the order picked.
  Items PopRands(rt::Int size) {
    std::unique_lock lock(mu_);
    if (size <= 0 || array_.Empty()) return Items();
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(size), array_.Len());
    Items out = Items::Make(0, n);
    for (std::size_t i = 0; i < n; ++i) out.Append(RemoveAt(RandIndex()));
    return out;
  }
  Items PopLefts(rt::Int size) {
    std::unique_lock lock(mu_);
    if (size <= 0 || array_.Empty()) return Items();
    if (static_cast<std::size_t>(size) >= array_.Len()) return TakeAll();
    const std::size_t n = static_cast<std::size_t>(size);
    Items out(array_.begin(), array_.begin() + n);
    array_ = array_.Sub(n);
    return out;
  }
  Items PopRights(rt::Int size) {
    std::unique_lock lock(mu_);
    if (size <= 0 || array_.Empty()) return Items();
    if (static_cast<std::size_t>(size) >= array_.Len()) return TakeAll();
    const std::size_t keep = array_.Len() - static_cast<std::size_t>(size);
    Items out(array_.begin() + keep, array_.end());
    array_ = array_.Sub(0, keep);
    return out;
  }

  // The items from start (a negative one counting as 0) up to end, or to
  // the last item: a copy when safe, a view when not.
  Items Range(rt::Int start) const { return Range(start, INT64_MAX); }
  Items Range(rt::Int start, rt::Int end) const {
    std::shared_lock lock(mu_);
    std::int64_t hi = std::min<std::int64_t>(end, Size());
    std::int64_t lo = std::max<std::int64_t>(start, 0);
    if (hi < lo || hi < 0) return Items();
    return Window(static_cast<std::size_t>(lo), static_cast<std::size_t>(hi));
  }
  // length items from offset (negative offsets count from the end; a
  // negative length takes the items before the offset).
  Items SubSlice(rt::Int offset) const { return SubSliceOf(offset, nullptr); }
  Items SubSlice(rt::Int offset, rt::Int length) const {
    const std::int64_t len = length;
    return SubSliceOf(offset, &len);
  }

  // The items in chunks of size (the last one possibly shorter), copied.
  rt::Slice<Items> Chunk(rt::Int size) const {
    if (size <= 0) return {};
    std::shared_lock lock(mu_);
    const std::size_t n = array_.Len(), step = static_cast<std::size_t>(size);
    rt::Slice<Items> out = rt::Slice<Items>::Make(0, (n + step - 1) / step);
    for (std::size_t i = 0; i < n; i += step) {
      out.Append(Items(array_.begin() + i, array_.begin() + std::min(n, i + step)));
    }
    return out;
  }

  std::pair<T, bool> Rand() const {
    std::shared_lock lock(mu_);
    if (array_.Empty()) return {T{}, false};
    return {array_[RandIndex()], true};
  }
  // size random picks, repeats possible.
  Items Rands(rt::Int size) const {
    std::shared_lock lock(mu_);
    if (size <= 0 || array_.Empty()) return Items();
    Items out = Items::Make(0, static_cast<std::size_t>(size));
    for (std::int64_t i = 0; i < size; ++i) out.Append(array_[RandIndex()]);
    return out;
  }

  Self& Clear() {
    std::unique_lock lock(mu_);
    if (!array_.Empty()) array_ = Items::Make(0);
    return self();
  }

  // Removes each item for which filter(index, item) is true; the index is
  // the item's position at the moment it is offered.
  template <class F>
  Self& Filter(F&& filter) {
    std::unique_lock lock(mu_);
    for (std::size_t i = 0; i < array_.Len();) {
      if (filter(rt::Int(static_cast<std::int64_t>(i)), array_[i])) {
        RemoveAt(i);
      } else {
        ++i;
      }
    }
    return self();
  }

  // f(index, item) for each item in order until it returns false.
  template <class F>
  void Iterator(F&& f) const {
    IteratorAsc(std::forward<F>(f));
  }
  template <class F>
  void IteratorAsc(F&& f) const {
    std::shared_lock lock(mu_);
    for (std::size_t i = 0; i < array_.Len(); ++i) {
      if (!f(rt::Int(static_cast<std::int64_t>(i)), array_[i])) return;
    }
  }
  template <class F>
  void IteratorDesc(F&& f) const {
    std::shared_lock lock(mu_);
    for (std::size_t i = array_.Len(); i-- > 0;) {
      if (!f(rt::Int(static_cast<std::int64_t>(i)), array_[i])) return;
    }
  }

  // f(items) under the read lock.
  template <class F>
  const Self& RLockFunc(F&& f) const {
    std::shared_lock lock(mu_);
    f(static_cast<const Items&>(array_));
    return self();
  }

 protected:
  ArrayBase() = default;
  ArrayBase(bool safe, Items items) : mu_(rwmutex::Create(safe)), array_(std::move(items)) {}

  Self& self() { return static_cast<Self&>(*this); }
  const Self& self() const { return static_cast<const Self&>(*this); }

  std::int64_t Size() const { return static_cast<std::int64_t>(array_.Len()); }
  bool InRange(std::int64_t index) const { return index >= 0 && index < Size(); }
  std::size_t RandIndex() const { return static_cast<std::size_t>(yrand::Intn(Size())); }

  static Items Copy(const Items& items) { return Items(items.begin(), items.end()); }
  // items[lo:hi], copied when the array is safe.
  Items Window(std::size_t lo, std::size_t hi) const {
    Items view = array_.Sub(lo, hi);
    return mu_.IsSafe() ? Copy(view) : view;
  }

  // Removes the item at i: the window narrows at either end, items behind
  // i move down inside.
  T RemoveAt(std::size_t i) {
    T value = std::move(array_[i]);
    const std::size_t n = array_.Len();
    if (i == 0) {
      array_ = array_.Sub(1);
    } else {
      std::move(array_.begin() + i + 1, array_.end(), array_.begin() + i);
      array_ = array_.Sub(0, n - 1);
    }
    return value;
  }
  // Inserts values at position pos, moving the items behind it up.
  template <class It>
  void InsertAt(std::size_t pos, It first, It last) {
    const std::size_t count = static_cast<std::size_t>(std::distance(first, last));
    if (count == 0) return;
    for (std::size_t i = 0; i < count; ++i) array_.Append(T{});
    std::move_backward(array_.begin() + pos, array_.end() - count, array_.end());
    std::copy(first, last, array_.begin() + pos);
  }
  void InsertAt(std::size_t pos, T value) {
    array_.Append(T{});
    std::move_backward(array_.begin() + pos, array_.end() - 1, array_.end());
    array_[pos] = std::move(value);
  }
  // Hands out every item and leaves fresh empty storage.
  Items TakeAll() { return std::exchange(array_, Items::Make(0)); }

  mutable rwmutex::RWMutex mu_;
  Items array_;

 private:
  Items SubSliceOf(std::int64_t offset, const std::int64_t* length) const {
    std::shared_lock lock(mu_);
    const std::int64_t n = Size();
    std::int64_t size = length ? *length : n;
    if (offset > n) return Items();
    if (offset < 0) {
      offset += n;
      if (offset < 0) return Items();
    }
    if (size < 0) {
      offset += size;
      if (offset < 0) return Items();
      size = -size;
    }
    if (offset + size > n) size = n - offset;
    return Window(static_cast<std::size_t>(offset), static_cast<std::size_t>(offset + size));
  }
};

}  // namespace yarray::detail

// The method table entries every array has, declared in each array's body:
// the operations whose signatures the table can hold (two results, the
// chaining forms, whose Go results are the array's pointer, and the C++
// callbacks cannot).
#define YX_YARRAY_ARRAY_METHODS  \
  YX_METHOD(At);                 \
  YX_METHOD(Chunk);              \
  YX_METHOD(Clone);              \
  YX_METHOD(CountValues);        \
  YX_METHOD(DeepCopy);           \
  YX_METHOD(Interfaces);         \
  YX_METHOD(IsEmpty);            \
  YX_METHOD(Len);                \
  YX_METHOD(MarshalJSON);        \
  YX_METHOD(PopLefts);           \
  YX_METHOD(PopRands);           \
  YX_METHOD(PopRights);          \
  YX_METHOD(Rands);              \
  YX_METHOD(Slice);              \
  YX_METHOD(String);             \
  YX_METHOD(Sum);                \
  YX_METHOD(UnmarshalJSON);      \
  YX_METHOD(UnmarshalValue)
