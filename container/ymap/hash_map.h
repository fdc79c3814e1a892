// The operations the four hash maps share: a switchable lock and a Go map
// as the storage, absent until the first writer creates it.
#pragma once

#include <cstddef>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <type_traits>
#include <utility>

#include "container/ymap/funcs.h"
#include "container/yvar/yvar.h"
#include "internal/rt/any.h"
#include "internal/rt/error.h"
#include "internal/rt/func.h"
#include "internal/rt/map.h"
#include "internal/rt/method.h"
#include "internal/rt/scalar.h"
#include "internal/rt/slice.h"
#include "internal/rwmutex/rwmutex.h"

namespace ymap {
namespace detail {

bool IsEmptyValue(const rt::Any& v);
bool IsNilValue(const rt::Any& v);
rt::Any CopyValue(const rt::Any& v);
rt::Result<rt::Bytes> MarshalData(const rt::Any& data);
// The JSON text, or empty text when writing failed.
std::string TextOf(const rt::Result<rt::Bytes>& json);
// Decodes JSON into *data with numbers kept as text (for the four tables).
template <class D>
rt::error UnmarshalData(const rt::Bytes& b, D* data);

template <class K, class V>
class HashMap {
 public:
  using Data = rt::Map<K, V>;
  // The factory of this map's values.
  using Make = std::conditional_t<std::is_same_v<V, rt::Any>, Factory, rt::Func<std::string()>>;

  // The zero map: unsafe and without storage.
  HashMap() = default;
  explicit HashMap(bool safe) : mu_(rwmutex::Create(safe)), data_(Data::Make()) {}
  HashMap(Data data, bool safe) : mu_(rwmutex::Create(safe)), data_(std::move(data)) {}

  bool IsSafe() const { return mu_.IsSafe(); }

  // Calls f(key, value) for every entry under the read lock, until f
  // returns false. f must not call this map.
  void Iterator(const WalkFunc& f) const {
    std::shared_lock lock(mu_);
    for (const auto& [k, v] : data_) {
      if (!f(AsAny(k), AsAny(v))) return;
    }
  }

  // The storage itself when unsafe, a copy when safe.
  Data Map() const {
    std::shared_lock lock(mu_);
    return mu_.IsSafe() ? CopyOf(data_) : data_;
  }
  Data MapCopy() const {
    std::shared_lock lock(mu_);
    return CopyOf(data_);
  }

  void FilterEmpty() {
    std::unique_lock lock(mu_);
    RemoveIf([](const V& v) { return IsEmptyOf(v); });
  }

  void Set(K key, V value) {
    std::unique_lock lock(mu_);
    if (data_.IsNil()) data_ = Data::Make();
    data_.Set(std::move(key), std::move(value));
  }
  // Without storage the table itself becomes the storage.
  void Sets(const Data& data) {
    std::unique_lock lock(mu_);
    if (data_.IsNil()) {
      data_ = data;
      return;
    }
    for (const auto& [k, v] : data) data_.Set(k, v);
  }

  std::pair<V, bool> Search(const K& key) const {
    std::shared_lock lock(mu_);
    const V* v = data_.Find(key);
    return v ? std::pair<V, bool>{*v, true} : std::pair<V, bool>{V{}, false};
  }
  V Get(const K& key) const { return Search(key).first; }
  bool Contains(const K& key) const {
    std::shared_lock lock(mu_);
    return data_.Contains(key);
  }

  std::pair<K, V> Pop() {
    std::unique_lock lock(mu_);
    auto it = data_.begin();
    if (it == data_.end()) return {K{}, V{}};
    std::pair<K, V> out{it->first, it->second};
    data_.Delete(out.first);
    return out;
  }
  // Removes up to size entries (all when size is negative or too large)
  // and returns them; nil when none move.
  Data Pops(rt::Int size) {
    std::unique_lock lock(mu_);
    const auto count = static_cast<std::int64_t>(data_.Len());
    std::int64_t n = size;
    if (n > count || n == -1) n = count;
    if (n == 0) return Data();
    if (n < 0) n = count;
    Data out = Data::Make(static_cast<std::size_t>(n));
    for (const auto& [k, v] : data_) {
      out.Set(k, v);
      if (static_cast<std::int64_t>(out.Len()) == n) break;
    }
    for (const auto& [k, v] : out) data_.Delete(k);
    return out;
  }

  // The present value; else value is stored (a factory is called under the
  // write lock) unless it is nil.
  V GetOrSet(K key, V value) {
    if (auto [v, found] = Search(key); found) return v;
    return DoSetWithLockCheck(std::move(key), std::move(value));
  }
  // The factory runs before the write lock is taken.
  V GetOrSetFunc(K key, const Make& f) {
    if (auto [v, found] = Search(key); found) return v;
    return DoSetWithLockCheck(std::move(key), f());
  }
  // The factory runs under the write lock, only while the key is absent.
  V GetOrSetFuncLock(K key, const Make& f) {
    if (auto [v, found] = Search(key); found) return v;
    return SetUnderLock(std::move(key), [&] { return f(); });
  }
  bool SetIfNotExist(K key, V value) {
    if (Contains(key)) return false;
    (void)DoSetWithLockCheck(std::move(key), std::move(value));
    return true;
  }
  bool SetIfNotExistFunc(K key, const Make& f) {
    if (Contains(key)) return false;
    (void)DoSetWithLockCheck(std::move(key), f());
    return true;
  }
  bool SetIfNotExistFuncLock(K key, const Make& f) {
    if (Contains(key)) return false;
    (void)SetUnderLock(std::move(key), [&] { return f(); });
    return true;
  }

  V Remove(const K& key) {
    std::unique_lock lock(mu_);
    V* v = data_.Find(key);
    if (!v) return V{};
    V out = std::move(*v);
    data_.Delete(key);
    return out;
  }
  void Removes(const rt::Slice<K>& keys) {
    std::unique_lock lock(mu_);
    for (const K& k : keys) data_.Delete(k);
  }

  rt::Slice<K> Keys() const {
    std::shared_lock lock(mu_);
    rt::Slice<K> out = rt::Slice<K>::Make(0, data_.Len());
    for (const auto& entry : data_) out.Append(entry.first);
    return out;
  }
  rt::Slice<V> Values() const {
    std::shared_lock lock(mu_);
    rt::Slice<V> out = rt::Slice<V>::Make(0, data_.Len());
    for (const auto& entry : data_) out.Append(entry.second);
    return out;
  }

  rt::Int Size() const {
    std::shared_lock lock(mu_);
    return static_cast<std::int64_t>(data_.Len());
  }
  bool IsEmpty() const { return Size() == 0; }

  // A new table; one handed out before keeps its entries.
  void Clear() {
    std::unique_lock lock(mu_);
    data_ = Data::Make();
  }
  void Replace(Data data) {
    std::unique_lock lock(mu_);
    data_ = std::move(data);
  }

  // f is given the storage itself (nil when there is none) under the write
  // (read) lock.
  void LockFunc(const rt::Func<void(Data)>& f) {
    std::unique_lock lock(mu_);
    f(data_);
  }
  void RLockFunc(const rt::Func<void(Data)>& f) const {
    std::shared_lock lock(mu_);
    f(data_);
  }

  // The results of Get and of the get-or-set forms in a new unsafe Var.
  yvar::Var GetVar(const K& key) const
    requires std::is_same_v<V, rt::Any>
  {
    return yvar::Var(Get(key));
  }
  yvar::Var GetVarOrSet(K key, V value)
    requires std::is_same_v<V, rt::Any>
  {
    return yvar::Var(GetOrSet(std::move(key), std::move(value)));
  }
  yvar::Var GetVarOrSetFunc(K key, const Make& f)
    requires std::is_same_v<V, rt::Any>
  {
    return yvar::Var(GetOrSetFunc(std::move(key), f));
  }
  yvar::Var GetVarOrSetFuncLock(K key, const Make& f)
    requires std::is_same_v<V, rt::Any>
  {
    return yvar::Var(GetOrSetFuncLock(std::move(key), f));
  }
  // Removes the entries whose value is nil or a null reference.
  void FilterNil()
    requires std::is_same_v<V, rt::Any>
  {
    std::unique_lock lock(mu_);
    RemoveIf([](const rt::Any& v) { return IsNilValue(v); });
  }

  // Copies every entry of other in. other is read into a copy before this
  // map is locked, so two maps merging into each other cannot deadlock.
  void Merge(const HashMap& other) {
    if (&other == this) return;
    Data copy = other.MapCopy();
    std::unique_lock lock(mu_);
    if (data_.IsNil()) {
      data_ = std::move(copy);
      return;
    }
    for (const auto& [k, v] : copy) data_.Set(k, v);
  }

  // Whether every entry is in other with a value of the same type and an
  // equal value. other is read into a copy first, as Merge does.
  bool IsSubOf(const HashMap& other) const {
    if (&other == this) return true;
    Data copy = other.MapCopy();
    std::shared_lock lock(mu_);
    for (const auto& [k, v] : data_) {
      const V* o = copy.Find(k);
      if (!o || !(*o == v)) return false;
    }
    return true;
  }

 protected:
  // A key or value as the walk hands it out: an Any as it is, else in one.
  template <class T>
  static decltype(auto) AsAny(const T& x) {
    if constexpr (std::is_same_v<T, rt::Any>) {
      return (x);
    } else {
      return rt::Any(x);
    }
  }
  static Data CopyOf(const Data& d) {
    Data out = Data::Make(d.Len());
    for (const auto& [k, v] : d) out.Set(k, v);
    return out;
  }
  static bool IsEmptyOf(const V& v) {
    if constexpr (std::is_same_v<V, rt::Any>) {
      return IsEmptyValue(v);
    } else {
      return v.empty();
    }
  }
  // The storage as JSON; a map without storage writes null.
  rt::Result<rt::Bytes> MarshalStorage() const {
    std::shared_lock lock(mu_);
    return MarshalData(data_);
  }
  // Decodes a JSON object straight into the storage, numbers as their
  // text; null leaves the map without storage.
  rt::error UnmarshalIntoStorage(const rt::Bytes& b) {
    std::unique_lock lock(mu_);
    if (data_.IsNil()) data_ = Data::Make();
    return UnmarshalData(b, &data_);
  }
  // A new table of the keys unchanged and the values deep-copied.
  Data DeepCopyData() const {
    std::shared_lock lock(mu_);
    Data out = Data::Make(data_.Len());
    for (const auto& [k, v] : data_) {
      if constexpr (std::is_same_v<V, rt::Any>) {
        out.Set(k, CopyValue(v));
      } else {
        out.Set(k, v);
      }
    }
    return out;
  }
  // Every value becomes the key to_key gives for it, its key the value.
  template <class ToKey>
  void FlipBy(ToKey&& to_key) {
    std::unique_lock lock(mu_);
    Data out = Data::Make(data_.Len());
    for (const auto& [k, v] : data_) out.Set(to_key(v), V(k));
    data_ = std::move(out);
  }
  // A new text-keyed table of the entries, keys made texts by key_text.
  template <class KeyText>
  rt::AnyMap MapStrAnyBy(KeyText&& key_text) const {
    std::shared_lock lock(mu_);
    rt::AnyMap out = rt::AnyMap::Make(data_.Len());
    for (const auto& [k, v] : data_) out.Set(key_text(k), rt::Any(v));
    return out;
  }
  template <class P>
  void RemoveIf(P&& pred) {
    for (const auto& [k, v] : data_) {
      if (pred(v)) data_.Delete(k);  // entries stay in place while ranging
    }
  }
  // The core set step: under the write lock a present value wins; a
  // factory is called; nil is not stored.
  V DoSetWithLockCheck(K key, V value) {
    return SetUnderLock(std::move(key), [&]() -> V {
      if constexpr (std::is_same_v<V, rt::Any>) {
        if (const Factory* f = value.template As<Factory>()) return (*f)();
      }
      return std::move(value);
    });
  }
  template <class F>
  V SetUnderLock(K key, F&& make) {
    std::unique_lock lock(mu_);
    if (data_.IsNil()) data_ = Data::Make();
    if (const V* v = data_.Find(key)) return *v;
    V value = make();
    if constexpr (std::is_same_v<V, rt::Any>) {
      if (value.IsNil()) return value;
    }
    data_.Set(std::move(key), value);
    return value;
  }

  rwmutex::RWMutex mu_;
  Data data_;
};

}  // namespace detail
}  // namespace ymap

// The method table entries of what the four maps share, declared in each
// map's body; the maps of any values add YX_YMAP_ANY_VALUE_METHODS.
#define YX_YMAP_HASH_MAP_METHODS        \
  YX_METHOD(Clear);                     \
  YX_METHOD(Contains);                  \
  YX_METHOD(FilterEmpty);               \
  YX_METHOD(Get);                       \
  YX_METHOD(GetOrSet);                  \
  YX_METHOD(GetOrSetFunc);              \
  YX_METHOD(GetOrSetFuncLock);          \
  YX_METHOD(IsEmpty);                   \
  YX_METHOD(Iterator);                  \
  YX_METHOD(Keys);                      \
  YX_METHOD(LockFunc);                  \
  YX_METHOD(Map);                       \
  YX_METHOD(MapCopy);                   \
  YX_METHOD(Pops);                      \
  YX_METHOD(RLockFunc);                 \
  YX_METHOD(Remove);                    \
  YX_METHOD(Removes);                   \
  YX_METHOD(Replace);                   \
  YX_METHOD(Set);                       \
  YX_METHOD(SetIfNotExist);             \
  YX_METHOD(SetIfNotExistFunc);         \
  YX_METHOD(SetIfNotExistFuncLock);     \
  YX_METHOD(Sets);                      \
  YX_METHOD(Size);                      \
  YX_METHOD(Values)
#define YX_YMAP_ANY_VALUE_METHODS       \
  YX_METHOD(FilterNil);                 \
  YX_METHOD(GetVar);                    \
  YX_METHOD(GetVarOrSet);               \
  YX_METHOD(GetVarOrSetFunc);           \
  YX_METHOD(GetVarOrSetFuncLock)
// And those each map declares itself.
#define YX_YMAP_OWN_METHODS             \
  YX_METHOD(Clone);                     \
  YX_METHOD(DeepCopy);                  \
  YX_METHOD(Flip);                      \
  YX_METHOD(IsSubOf);                   \
  YX_METHOD(MapStrAny);                 \
  YX_METHOD(MarshalJSON);               \
  YX_METHOD(Merge);                     \
  YX_METHOD(String);                    \
  YX_METHOD(UnmarshalJSON);             \
  YX_METHOD(UnmarshalValue)
