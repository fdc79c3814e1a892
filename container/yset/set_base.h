// The shape Set and StrSet share: a hash set of items of type T behind the
// optional lock. The operations are defined once, in set_base_impl.h, and
// made for the two item types in set.cc and str_set.cc.
#pragma once

#include <array>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "internal/rt/map.h"
#include "internal/rt/method.h"
#include "internal/rt/scalar.h"
#include "internal/rt/typeof.h"
#include "internal/rwmutex/rwmutex.h"

namespace yset {

// Go's struct{}: the value of every entry of a set's storage.
struct Present {
  friend bool operator==(Present, Present) = default;
};

namespace detail {

template <class Self, class T>
class SetBase {
 public:
  // The storage: items as the keys of a map.
  using Data = rt::Map<T, Present>;
  using Items = rt::Slice<T>;

  SetBase() = default;
  explicit SetBase(bool safe);

  // ---- adding and removing ----
  template <class... A>
  void Add(A&&... items) {
    if constexpr (sizeof...(A) > 0) {
      const std::array<T, sizeof...(A)> list{T(std::forward<A>(items))...};
      AddItems(list);
    }
  }
  void AddItems(std::span<const T> items);
  // Adds item when it is absent (and, for the Func forms, when f agrees):
  // whether it was added. The membership test runs under the read lock,
  // the adding under the write lock; f runs with no lock held, or for
  // FuncLock under the write lock.
  bool AddIfNotExist(const T& item);
  bool AddIfNotExistFunc(const T& item, const std::function<bool()>& f);
  bool AddIfNotExistFuncLock(const T& item, const std::function<bool()>& f);
  void Remove(const T& item);
  // A new empty storage.
  void Clear();
  // Removes and gives one item, the first in the storage's order; the zero
  // item when the set is empty.
  T Pop();
  // Removes up to size items (all for -1 or a size beyond the count,
  // none for other sizes below 1) and gives them in the order taken.
  Items Pops(rt::Int size);
  // Every item replaced by f's result; items mapping to one become one.
  Self& Walk(const std::function<T(const T&)>& f);
  // Adds every item of every other set and gives this set.
  template <class... S>
  Self& Merge(const S&... others) {
    return MergeSets(Others(others...));
  }

  // ---- reading ----
  bool Contains(const T& item) const;
  rt::Int Size() const;
  // Every item; an empty list for an empty set.
  Items Slice() const;
  std::string Join(std::string_view sep) const;
  std::string String() const;
  // Sum of the items as Int64 of yconv: nil and text that is no number
  // count 0.
  std::int64_t Sum() const;
  // f with each item until it gives false.
  void Iterator(const std::function<bool(const T&)>& f) const;
  // f with the storage itself, which may be nil.
  void LockFunc(const std::function<void(Data&)>& f);
  void RLockFunc(const std::function<void(const Data&)>& f) const;

  // ---- algebra: new, unsafe sets ----
  bool Equal(const Self& other) const;
  bool IsSubsetOf(const Self& other) const;
  // For each other set, this set's items and the other's: with no other
  // set, empty.
  template <class... S>
  rt::Ptr<Self> Union(const S&... others) const {
    return UnionOf(Others(others...));
  }
  // For each other set but this one, this set's items the other lacks:
  // the items missing from at least one of them.
  template <class... S>
  rt::Ptr<Self> Diff(const S&... others) const {
    return DiffOf(Others(others...));
  }
  // For each other set, this one included, this set's items the other
  // holds: the items held by at least one of them.
  template <class... S>
  rt::Ptr<Self> Intersect(const S&... others) const {
    return IntersectOf(Others(others...));
  }
  // The items of full that this set lacks.
  rt::Ptr<Self> Complement(const Self& full) const;

  // ---- conversion hooks ----
  // The JSON array of Slice: [] when empty.
  rt::Result<rt::Bytes> MarshalJSON() const;
  // Adds the elements of a JSON array; on failure adds nothing.
  rt::error UnmarshalJSON(const rt::Bytes& b);
  // Adds the elements of JSON text (what decoded, even on failure) or of
  // any list-like value.
  rt::error UnmarshalValue(const rt::Any& v);
  // A new set (rt::Ptr<Self>) of the same items, as safe as this one.
  rt::Any DeepCopy() const;

 protected:
  template <class... S>
  static std::array<const Self*, sizeof...(S)> Others(const S&... others) {
    static_assert((std::is_same_v<S, Self> && ...), "the other sets are of this set's type");
    return {&others...};
  }
  using OtherSets = std::span<const Self* const>;
  Self& MergeSets(OtherSets others);
  rt::Ptr<Self> UnionOf(OtherSets others) const;
  rt::Ptr<Self> DiffOf(OtherSets others) const;
  rt::Ptr<Self> IntersectOf(OtherSets others) const;

  static rt::Ptr<Self> Made(Data data, bool safe);
  template <class Keep>
  rt::Ptr<Self> Combine(OtherSets others, bool skip_self, bool also_other, Keep keep) const;
  template <class Append>
  std::string Written(std::string_view sep, Append append) const;
  Data& Storage() {
    if (data_.IsNil()) data_ = Data::Make();
    return data_;
  }
  void AddDecoded(const Items& items);

  rwmutex::RWMutex mu_;
  Data data_;
};

}  // namespace detail
}  // namespace yset

// The method table entries of the operations both sets share, declared in
// each set's body: those whose signatures the table can hold (the walks,
// the variadic and the callback forms cannot).
#define YX_YSET_METHODS       \
  YX_METHOD(AddIfNotExist);   \
  YX_METHOD(Clear);           \
  YX_METHOD(Complement);      \
  YX_METHOD(Contains);        \
  YX_METHOD(DeepCopy);        \
  YX_METHOD(Equal);           \
  YX_METHOD(IsSubsetOf);      \
  YX_METHOD(MarshalJSON);     \
  YX_METHOD(Pop);             \
  YX_METHOD(Pops);            \
  YX_METHOD(Remove);          \
  YX_METHOD(Size);            \
  YX_METHOD(Slice);           \
  YX_METHOD(String);          \
  YX_METHOD(Sum);             \
  YX_METHOD(UnmarshalJSON);   \
  YX_METHOD(UnmarshalValue)
