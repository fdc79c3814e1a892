// Go's map: a shared handle on a hash table; a default-made Map is nil.
// Reading a nil map gives nothing; writing to one panics, as in Go.
#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <unordered_map>
#include <utility>

#include "internal/rt/runtime_error.h"

namespace rt {

// Hash and equality of map keys; the runtime's Any specialises them.
template <class K>
struct KeyHash : std::hash<K> {};
template <class K>
struct KeyEq : std::equal_to<K> {};

template <class K, class V>
class Map {
 public:
  using Table = std::unordered_map<K, V, KeyHash<K>, KeyEq<K>>;
  using key_type = K;
  using mapped_type = V;
  using const_iterator = typename Table::const_iterator;
  using iterator = typename Table::iterator;

  Map() = default;
  Map(std::nullptr_t) {}
  Map(std::initializer_list<std::pair<const K, V>> items) : t_(std::make_shared<Table>(items)) {}

  static Map Make(std::size_t hint = 0) {
    Map m;
    m.t_ = std::make_shared<Table>();
    if (hint) m.t_->reserve(hint);
    return m;
  }

  bool IsNil() const { return !t_; }
  std::size_t Len() const { return t_ ? t_->size() : 0; }
  bool Empty() const { return Len() == 0; }

  V* Find(const K& k) const {
    if (!t_) return nullptr;
    auto it = t_->find(k);
    return it == t_->end() ? nullptr : &it->second;
  }
  bool Contains(const K& k) const { return Find(k) != nullptr; }
  // m[k]: the zero value when absent.
  V Get(const K& k) const {
    const V* v = Find(k);
    return v ? *v : V{};
  }
  void Set(K k, V v) const {
    if (!t_) [[unlikely]] PanicNilMapWrite();
    t_->insert_or_assign(std::move(k), std::move(v));
  }
  bool Delete(const K& k) const { return t_ && t_->erase(k) > 0; }
  void Clear() const {
    if (t_) t_->clear();
  }

  iterator begin() const { return t_ ? t_->begin() : EmptyTable().begin(); }
  iterator end() const { return t_ ? t_->end() : EmptyTable().end(); }

  Table* table() const { return t_.get(); }
  const void* Identity() const { return t_.get(); }

  // Entry-wise comparison for tests and callers; nil and empty differ.
  friend bool operator==(const Map& a, const Map& b) {
    if (a.IsNil() != b.IsNil()) return false;
    return a.IsNil() || *a.t_ == *b.t_;
  }

 private:
  static Table& EmptyTable() {
    static Table* empty = new Table();
    return *empty;
  }
  std::shared_ptr<Table> t_;
};

}  // namespace rt
