// Go's map: a shared handle on a hash table; a default-made Map is nil.
// Reading a nil map gives nothing; writing to one panics, as in Go.
// Entries are kept in place: a pointer from Find stays valid until its
// entry is deleted.
#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "internal/rt/hash_bytes.h"
#include "internal/rt/map_table.h"
#include "internal/rt/runtime_error.h"

namespace rt {

// Hash and equality of map keys; the runtime's Any specialises them.
template <class K>
struct KeyHash : std::hash<K> {};
template <class K>
struct KeyEq : std::equal_to<K> {};
// Text keys may also be looked up and added as string_views.
template <>
struct KeyHash<std::string> {
  std::size_t operator()(std::string_view s) const { return detail::HashBytes(s); }
};
template <>
struct KeyEq<std::string> {
  bool operator()(std::string_view a, std::string_view b) const { return a == b; }
};

// A map may be given a hash and equality of its own for its keys.
template <class K, class V, class Hash = KeyHash<K>, class Eq = KeyEq<K>>
class Map {
  using Table = detail::MapTable<K, V, Hash, Eq>;

 public:
  using key_type = K;
  using mapped_type = V;
  using value_type = std::pair<const K, V>;

  using iterator = typename Table::iterator;
  using const_iterator = iterator;

  Map() = default;
  Map(std::nullptr_t) {}
  Map(std::initializer_list<value_type> items) : t_(Table::New(items.size())) {
    for (const value_type& item : items) {
      auto [entry, added] = t_->FindOrAdd(item.first);
      if (added) entry->second = item.second;  // the first of a key stays
    }
  }
  Map(const Map& o) noexcept : t_(o.t_) { Table::Acquire(t_); }
  Map(Map&& o) noexcept : t_(std::exchange(o.t_, nullptr)) {}
  Map& operator=(const Map& o) noexcept {
    Table::Acquire(o.t_);
    Table::Release(std::exchange(t_, o.t_));
    return *this;
  }
  Map& operator=(Map&& o) noexcept {
    if (this != &o) Table::Release(std::exchange(t_, std::exchange(o.t_, nullptr)));
    return *this;
  }
  ~Map() { Table::Release(t_); }

  // make(map[K]V, hint)
  static Map Make(std::size_t hint = 0) {
    Map m;
    m.t_ = Table::New(hint);
    return m;
  }

  bool IsNil() const { return !t_; }
  std::size_t Len() const { return t_ ? t_->size() : 0; }
  bool Empty() const { return Len() == 0; }

  V* Find(const K& k) const {
    if (!t_) return nullptr;
    value_type* e = t_->Find(k);
    return e ? &e->second : nullptr;
  }
  // A text key may be looked up as a string_view, making no string.
  template <class Q>
    requires(std::is_same_v<K, std::string> && !std::is_same_v<Q, std::string> &&
             std::is_convertible_v<const Q&, std::string_view>)
  V* Find(const Q& k) const {
    if (!t_) return nullptr;
    value_type* e = t_->Find(std::string_view(k));
    return e ? &e->second : nullptr;
  }
  bool Contains(const K& k) const { return Find(k) != nullptr; }
  // m[k]: the zero value when absent.
  V Get(const K& k) const {
    const V* v = Find(k);
    return v ? *v : V{};
  }
  void Set(K k, V v) const { Ref(std::move(k)) = std::move(v); }
  // m[k] as a variable: the value of k's entry, which is added with the
  // zero value when absent; it stays in place until the entry is deleted.
  // A text key may be given as a string_view.
  template <class Q = K>
  V& Ref(Q&& k) const {
    if (!t_) [[unlikely]] PanicNilMapWrite();
    return t_->FindOrAdd(std::forward<Q>(k)).first->second;
  }
  bool Delete(const K& k) const { return t_ && t_->Erase(k); }
  void Clear() const {
    if (t_) t_->Clear();
  }

  iterator begin() const { return t_ ? t_->begin() : iterator(); }
  iterator end() const { return iterator(); }

  const void* Identity() const { return t_; }

  // Entry-wise comparison for tests and callers; nil and empty differ.
  friend bool operator==(const Map& a, const Map& b) {
    if (a.IsNil() != b.IsNil() || a.Len() != b.Len()) return false;
    for (const auto& [k, v] : a) {
      const V* other = b.Find(k);
      if (!other || !(*other == v)) return false;
    }
    return true;
  }

 private:
  Table* t_ = nullptr;
};

}  // namespace rt
