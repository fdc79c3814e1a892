// What the two sorted arrays share: the binary search, insertion at the
// sorted place, unique mode and the operations that re-sort. Self provides
// int Compare(const T& a, const T& b) const.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

#include "container/yarray/array_base.h"

namespace yarray::detail {

template <class Self, class T>
class SortedBase : public ArrayBase<Self, T> {
  using Base = ArrayBase<Self, T>;

 public:
  using typename Base::Items;

  // Inserts each value at its sorted place; in unique mode a value equal
  // to an item is skipped.
  Self& Append(std::initializer_list<T> values) { return AppendRange(values.begin(), values.end()); }
  Self& Add(std::initializer_list<T> values) { return Append(values); }

  // The index where the binary search met an equal item, else -1.
  rt::Int Search(const T& value) const {
    std::shared_lock lock(this->mu_);
    auto [index, cmp] = BinSearch(value);
    return cmp == 0 ? index : -1;
  }
  bool Contains(const T& value) const { return Search(value) != -1; }

  bool RemoveValue(const T& value) {
    std::unique_lock lock(this->mu_);
    return RemoveFound(value);
  }
  Self& RemoveValues(std::initializer_list<T> values) {
    std::unique_lock lock(this->mu_);
    for (const T& v : values) RemoveFound(v);
    return this->self();
  }

  // Adopts array and sorts it in place.
  Self& SetArray(Items array) {
    std::unique_lock lock(this->mu_);
    this->array_ = std::move(array);
    SortLocked();
    return this->self();
  }
  Self& Sort() {
    std::unique_lock lock(this->mu_);
    SortLocked();
    return this->self();
  }

  // Switching unique mode on removes repeats.
  Self& SetUnique(bool unique) {
    std::unique_lock lock(this->mu_);
    const bool was = unique_;
    unique_ = unique;
    if (unique && !was) UniqueLocked();
    return this->self();
  }
  // Keeps the first of each run of equal items.
  Self& Unique() {
    std::unique_lock lock(this->mu_);
    UniqueLocked();
    return this->self();
  }

  // f(items) under the write lock; the items are re-sorted afterwards,
  // also when f throws.
  template <class F>
  Self& LockFunc(F&& f) {
    std::unique_lock lock(this->mu_);
    SortedAfter([&] { f(this->array_); });
    return this->self();
  }
  // Replaces each item by f(item), then re-sorts.
  template <class F>
  Self& Walk(F&& f) {
    std::unique_lock lock(this->mu_);
    SortedAfter([&] {
      for (T& v : this->array_) v = f(static_cast<const T&>(v));
    });
    return this->self();
  }

 protected:
  using Base::Base;

  template <class It>
  Self& AppendRange(It first, It last) {
    if (first == last) return this->self();
    std::unique_lock lock(this->mu_);
    for (; first != last; ++first) InsertSorted(*first);
    return this->self();
  }

  void InsertSorted(const T& value) {
    auto [index, cmp] = BinSearch(value);
    if (unique_ && cmp == 0) return;
    if (index < 0) {
      this->array_.Append(value);
      return;
    }
    this->InsertAt(static_cast<std::size_t>(cmp > 0 ? index + 1 : index), value);
  }

  // The last index probed and the last comparison; (-1, -2) when empty.
  std::pair<std::int64_t, int> BinSearch(const T& value) const {
    const Items& a = this->array_;
    if (a.Empty()) return {-1, -2};
    std::int64_t lo = 0, hi = static_cast<std::int64_t>(a.Len()) - 1, mid = 0;
    int cmp = -2;
    while (hi >= lo) {
      mid = lo + (hi - lo) / 2;
      cmp = this->self().Compare(value, a[static_cast<std::size_t>(mid)]);
      if (cmp < 0) {
        hi = mid - 1;
      } else if (cmp > 0) {
        lo = mid + 1;
      } else {
        break;
      }
    }
    return {mid, cmp};
  }

  void SortLocked() {
    const Self& s = this->self();
    std::sort(this->array_.begin(), this->array_.end(),
              [&s](const T& a, const T& b) { return s.Compare(a, b) < 0; });
  }

  void UniqueLocked() {
    Items& a = this->array_;
    for (std::size_t i = 0; i + 1 < a.Len();) {
      if (this->self().Compare(a[i], a[i + 1]) == 0) {
        this->RemoveAt(i + 1);
      } else {
        ++i;
      }
    }
  }

  // Removes the run of items at each end for which drop is true.
  template <class P>
  void TrimEnds(P&& drop) {
    Items& a = this->array_;
    while (!a.Empty() && drop(a[0])) this->RemoveAt(0);
    while (!a.Empty() && drop(a[a.Len() - 1])) this->RemoveAt(a.Len() - 1);
  }

  bool unique_ = false;

 private:
  bool RemoveFound(const T& value) {
    auto [index, cmp] = BinSearch(value);
    if (cmp != 0) return false;
    this->RemoveAt(static_cast<std::size_t>(index));
    return true;
  }

  template <class F>
  void SortedAfter(F&& change) {
    try {
      change();
    } catch (...) {
      SortLocked();
      throw;
    }
    SortLocked();
  }
};

}  // namespace yarray::detail

// And those of the two sorted arrays.
#define YX_YARRAY_SORTED_METHODS \
  YX_METHOD(Contains);           \
  YX_METHOD(RemoveValue);        \
  YX_METHOD(Search)
