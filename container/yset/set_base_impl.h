// The operations of SetBase, made for each item type by the file that
// defines its ItemRules.
#pragma once

#include <mutex>
#include <shared_mutex>

#include "container/yset/set_base.h"
#include "internal/json/json.h"
#include "util/yconv/yconv.h"

namespace yset::detail {

// What differs between the item types:
//   static std::string Text(const T&);               the text form (Join)
//   static void AppendQuoted(std::string&, const T&); an element of String
//   static bool Refused(const T&);                    never added if absent
//   static rt::Slice<T> FromValue(const rt::Any&);   items of a non-text value
template <class T>
struct ItemRules;

// Storage is made at once here, while the default constructor leaves data_ nil until Storage() is
// first called.
template <class Self, class T>
SetBase<Self, T>::SetBase(bool safe) : mu_(rwmutex::Create(safe)), data_(Data::Make()) {}

// A copy of the other set's items, taken under its read lock alone: an
// operation on two sets never holds both locks, so two tasks combining two
// sets in opposite orders cannot deadlock.
template <class Self, class T>
typename SetBase<Self, T>::Data Snapshot(const Self& other) {
  // Stays nil until the callback fills it. The callback runs before RLockFunc returns, so
  // capturing copy by reference is sound.
  typename SetBase<Self, T>::Data copy;
  other.RLockFunc([&](const typename SetBase<Self, T>::Data& data) {
    copy = SetBase<Self, T>::Data::Make(data.Len());
    for (const auto& entry : data) copy.Ref(entry.first);
  });
  return copy;
}

// Takes the write lock once for the whole batch, so users of a locked set see all of the items or
// none. ItemRules::Refused is not asked here, so a nil added this way becomes an item.
template <class Self, class T>
void SetBase<Self, T>::AddItems(std::span<const T> items) {
  std::unique_lock lock(mu_);
  Data& data = Storage();
  for (const T& item : items) data.Ref(item);
}

template <class Self, class T>
bool SetBase<Self, T>::AddIfNotExist(const T& item) {
  // The nullptr makes an empty std::function, which AddIfNotExistFunc takes as agreement.
  return AddIfNotExistFunc(item, nullptr);
}

template <class Self, class T>
bool SetBase<Self, T>::AddIfNotExistFunc(const T& item, const std::function<bool()>& f) {
  // A refused or present item is answered without calling f and without the write lock.
  if (ItemRules<T>::Refused(item) || Contains(item)) return false;
  if (f && !f()) return false;
  std::unique_lock lock(mu_);
  Data& data = Storage();
  // The read lock of the first test is long released and f may have taken time, so another task
  // may have added the item. Without this second test two tasks could both be told that they added
  // it.
  if (data.Contains(item)) return false;
  data.Ref(item);
  return true;
}

template <class Self, class T>
bool SetBase<Self, T>::AddIfNotExistFuncLock(const T& item, const std::function<bool()>& f) {
  if (ItemRules<T>::Refused(item) || Contains(item)) return false;
  std::unique_lock lock(mu_);
  Data& data = Storage();
  // f comes first, so it can run and the answer still be false when another task added the item
  // after the first test. Unlike in AddIfNotExistFunc, f has to hold a callable.
  if (!f() || data.Contains(item)) return false;
  data.Ref(item);
  return true;
}

template <class Self, class T>
void SetBase<Self, T>::Remove(const T& item) {
  std::unique_lock lock(mu_);
  (void)data_.Delete(item);
}

template <class Self, class T>
void SetBase<Self, T>::Clear() {
  std::unique_lock lock(mu_);
  data_ = Data::Make();
}

template <class Self, class T>
T SetBase<Self, T>::Pop() {
  std::unique_lock lock(mu_);
  auto it = data_.begin();
  if (it == data_.end()) return T();
  // Copied before the Delete, because the entry the iterator points at goes away with it.
  T item = it->first;
  (void)data_.Delete(item);
  return item;
}

template <class Self, class T>
typename SetBase<Self, T>::Items SetBase<Self, T>::Pops(rt::Int size) {
  std::unique_lock lock(mu_);
  const rt::Int n = rt::Int(data_.Len());
  // With 3 items, sizes 10 and -1 both become 3, while 0 and -2 fall to the next line and take
  // nothing.
  if (size > n || size == -1) size = n;
  if (size < 1) return Items::Make(0);
  Items out = Items::Make(static_cast<std::size_t>(size));
  std::size_t i = 0;
  for (const auto& entry : data_) {
    if (i == out.Len()) break;
    out[i++] = entry.first;
  }
  // Deletes only after the walk has ended, so the map does not change while it is being iterated.
  for (const T& item : out) (void)data_.Delete(item);
  return out;
}

template <class Self, class T>
Self& SetBase<Self, T>::Walk(const std::function<T(const T&)>& f) {
  std::unique_lock lock(mu_);
  // Results go to a separate map, so f never sees its own results, and if f throws the set keeps
  // its old items.
  Data walked = Data::Make(data_.Len());
  for (const auto& entry : data_) walked.Ref(f(entry.first));
  data_ = std::move(walked);
  return static_cast<Self&>(*this);
}

template <class Self, class T>
Self& SetBase<Self, T>::MergeSets(OtherSets others) {
  {
    // Makes the storage even when there is nothing to merge. The lock is released again before any
    // other set is read.
    std::unique_lock lock(mu_);
    (void)Storage();
  }
  for (const Self* other : others) {
    // Merging a set into itself would add nothing.
    if (other == this) continue;
    // The snapshot has to be complete before the write lock below is taken. The lock is taken anew
    // for each other set, so a concurrent reader may see some sets merged and others not yet.
    const Data items = Snapshot<Self, T>(*other);
    std::unique_lock lock(mu_);
    Data& data = Storage();
    for (const auto& entry : items) data.Ref(entry.first);
  }
  return static_cast<Self&>(*this);
}

template <class Self, class T>
bool SetBase<Self, T>::Contains(const T& item) const {
  std::shared_lock lock(mu_);
  return data_.Contains(item);
}

template <class Self, class T>
rt::Int SetBase<Self, T>::Size() const {
  std::shared_lock lock(mu_);
  return rt::Int(data_.Len());
}

template <class Self, class T>
typename SetBase<Self, T>::Items SetBase<Self, T>::Slice() const {
  std::shared_lock lock(mu_);
  // Length and walk fall under the same read lock, so the index cannot run past the list.
  Items out = Items::Make(data_.Len());
  std::size_t i = 0;
  for (const auto& entry : data_) out[i++] = entry.first;
  return out;
}

// Builds the text under one read lock. append writes an item straight to the end of out, and the
// separator goes before each item but the first, so an empty set gives an empty text.
template <class Self, class T>
template <class Append>
std::string SetBase<Self, T>::Written(std::string_view sep, Append append) const {
  std::shared_lock lock(mu_);
  std::string out;
  bool first = true;
  for (const auto& entry : data_) {
    if (!first) out += sep;
    first = false;
    append(out, entry.first);
  }
  return out;
}

template <class Self, class T>
std::string SetBase<Self, T>::Join(std::string_view sep) const {
  return Written(sep, [](std::string& out, const T& item) { out += ItemRules<T>::Text(item); });
}

template <class Self, class T>
std::string SetBase<Self, T>::String() const {
  return "[" + Written(",", &ItemRules<T>::AppendQuoted) + "]";
}

template <class Self, class T>
std::int64_t SetBase<Self, T>::Sum() const {
  std::shared_lock lock(mu_);
  std::int64_t sum = 0;
  for (const auto& entry : data_) sum += yconv::Int64(rt::Any(entry.first));
  return sum;
}

template <class Self, class T>
void SetBase<Self, T>::Iterator(const std::function<bool(const T&)>& f) const {
  std::shared_lock lock(mu_);
  for (const auto& entry : data_) {
    if (!f(entry.first)) return;
  }
}

template <class Self, class T>
void SetBase<Self, T>::LockFunc(const std::function<void(Data&)>& f) {
  std::unique_lock lock(mu_);
  f(data_);
}

template <class Self, class T>
void SetBase<Self, T>::RLockFunc(const std::function<void(const Data&)>& f) const {
  std::shared_lock lock(mu_);
  f(data_);
}

template <class Self, class T>
bool SetBase<Self, T>::Equal(const Self& other) const {
  // A set equals itself, so no copy is made and no lock taken.
  if (&other == this) return true;
  const Data items = Snapshot<Self, T>(other);
  std::shared_lock lock(mu_);
  // Items are unique, so with equal counts it is enough that each item here is also in the other
  // set.
  if (items.Len() != data_.Len()) return false;
  for (const auto& entry : data_) {
    if (!items.Contains(entry.first)) return false;
  }
  return true;
}

template <class Self, class T>
bool SetBase<Self, T>::IsSubsetOf(const Self& other) const {
  if (&other == this) return true;
  const Data items = Snapshot<Self, T>(other);
  std::shared_lock lock(mu_);
  // An empty set passes without a test, so it is a subset of any set.
  for (const auto& entry : data_) {
    if (!items.Contains(entry.first)) return false;
  }
  return true;
}

template <class Self, class T>
rt::Ptr<Self> SetBase<Self, T>::Made(Data data, bool safe) {
  rt::Ptr<Self> set = rt::New<Self>(safe);
  // Replaces the empty map that the constructor made.
  static_cast<SetBase&>(*set).data_ = std::move(data);
  return set;
}

// For each other set, the items of this set that keep(item, the other's
// items) accepts, and with also_other the other's own items too.
template <class Self, class T>
template <class Keep>
rt::Ptr<Self> SetBase<Self, T>::Combine(OtherSets others, bool skip_self, bool also_other, Keep keep) const {
  Data out = Data::Make();
  for (const Self* other : others) {
    const bool is_self = other == this;
    if (is_self && skip_self) continue;
    // When the other set is this one, theirs stays nil and keep is given data_ itself, which saves
    // a copy.
    const Data theirs = is_self ? Data() : Snapshot<Self, T>(*other);
    {
      // Locked only after the snapshot has let go of the other set's lock, and released again
      // before the next set is read.
      std::shared_lock lock(mu_);
      for (const auto& entry : data_) {
        // All rounds add to the same out, so one accepting round is enough. Diff of {1,2,3} with
        // {1} and {2} keeps {2,3}, then {1,3}, and gives {1,2,3}.
        if (keep(entry.first, is_self ? data_ : theirs)) out.Ref(entry.first);
      }
    }
    if (also_other) {
      // For this set itself theirs is nil and adds nothing; its items were already offered to keep
      // above.
      for (const auto& entry : theirs) out.Ref(entry.first);
    }
  }
  return Made(std::move(out), false);
}

template <class Self, class T>
rt::Ptr<Self> SetBase<Self, T>::UnionOf(OtherSets others) const {
  return Combine(others, false, true, [](const T&, const Data&) { return true; });
}

template <class Self, class T>
rt::Ptr<Self> SetBase<Self, T>::DiffOf(OtherSets others) const {
  // Skipping this set saves a walk that would keep nothing, as no item is missing from its own
  // set.
  return Combine(others, true, false, [](const T& item, const Data& theirs) { return !theirs.Contains(item); });
}

template <class Self, class T>
rt::Ptr<Self> SetBase<Self, T>::IntersectOf(OtherSets others) const {
  // This set must not be skipped: compared with itself it keeps every item, so naming it among the
  // others gives all of its items.
  return Combine(others, false, false, [](const T& item, const Data& theirs) { return theirs.Contains(item); });
}

template <class Self, class T>
rt::Ptr<Self> SetBase<Self, T>::Complement(const Self& full) const {
  Data out = Data::Make();
  if (&full != this) {
    const Data items = Snapshot<Self, T>(full);
    std::shared_lock lock(mu_);
    // Walks the copy of full and looks each item up here, so only this set's read lock is held.
    for (const auto& entry : items) {
      if (!data_.Contains(entry.first)) out.Ref(entry.first);
    }
  }
  return Made(std::move(out), false);
}

template <class Self, class T>
rt::Result<rt::Bytes> SetBase<Self, T>::MarshalJSON() const {
  // Slice returns with the lock released, so the encoding runs without it.
  return json::Marshal(Slice());
}

// Takes no lock itself: the caller must hold the write lock, as both unmarshal methods do.
template <class Self, class T>
void SetBase<Self, T>::AddDecoded(const Items& items) {
  Data& data = Storage();
  for (const T& item : items) data.Ref(item);
}

template <class Self, class T>
rt::error SetBase<Self, T>::UnmarshalJSON(const rt::Bytes& b) {
  std::unique_lock lock(mu_);
  (void)Storage();
  Items items;
  // Returns before AddDecoded, so elements decoded ahead of the failing one are dropped too. The
  // storage has been made by then even so.
  if (rt::error err = json::UnmarshalUseNumber(b, &items)) return err;
  AddDecoded(items);
  return nullptr;
}

template <class Self, class T>
rt::error SetBase<Self, T>::UnmarshalValue(const rt::Any& v) {
  std::unique_lock lock(mu_);
  (void)Storage();
  const std::string* text = v.As<std::string>();
  const rt::Bytes* bytes = v.As<rt::Bytes>();
  // Only std::string and rt::Bytes count as JSON text. Other values go through the item rules, and
  // that path reports no error.
  if (!text && !bytes) {
    AddDecoded(ItemRules<T>::FromValue(v));
    return nullptr;
  }
  Items items;
  rt::error err = json::UnmarshalUseNumber(bytes ? *bytes : rt::BytesOf(*text), &items);
  // Adds before the error is returned. For a StrSet, ["a",1,"b"] adds "a", "b" and the empty text
  // left in place of the number.
  AddDecoded(items);
  return err;
}

template <class Self, class T>
rt::Any SetBase<Self, T>::DeepCopy() const {
  // Only the map is new: an item that is a pointer still points at the same object. IsSafe carries
  // the choice of a lock over to the copy.
  return Made(Snapshot<Self, T>(static_cast<const Self&>(*this)), mu_.IsSafe());
}

}  // namespace yset::detail
