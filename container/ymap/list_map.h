// ListMap: keys of any type to values of any type, walked in the order in
// which keys were first stored; a key stored again keeps its place.
//
//   ymap::ListMap m;
//   m.Set("b", 1); m.Set("a", 2); m.Set("b", 3);   // Keys: "b", "a"
//
// It locks only when made safe; walk callbacks run under the read lock and
// must not call the same map. A copy is a second handle on the same map.
#pragma once

#include <list>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <utility>

#include "internal/rt/any.h"
#include "internal/rt/error.h"
#include "internal/rt/map.h"
#include "internal/rt/record.h"
#include "internal/rt/scalar.h"
#include "internal/rt/slice.h"
#include "internal/rwmutex/rwmutex.h"

namespace ymap {

class ListMap {
 public:
  YX_RECORD(ListMap, "github.com/yondo/yx/container/ymap");

  // The zero map: unsafe, without index or order list; reads as empty.
  ListMap() = default;
  explicit ListMap(bool safe) : mu_(rwmutex::Create(safe)), state_(std::make_shared<State>()) {}

  bool IsSafe() const { return mu_.IsSafe(); }

  void Set(rt::Any key, rt::Any value);
  // The value and true when the key is present; nil and false otherwise.
  std::pair<rt::Any, bool> Search(const rt::Any& key) const;
  rt::Any Get(const rt::Any& key) const { return Search(key).first; }
  rt::Any GetVar(const rt::Any& key) const { return Get(key); }
  bool Contains(const rt::Any& key) const { return Search(key).second; }
  // Removes the key and gives its value, nil when it was absent.
  rt::Any Remove(const rt::Any& key);
  rt::Int Size() const;
  bool IsEmpty() const { return Size() == 0; }
  // In insertion order.
  rt::AnyList Keys() const;
  rt::AnyList Values() const;
  void Clear();

  // f(key, value) from the first stored entry to the last, until f returns
  // false; IteratorDesc walks from the last.
  template <class F>
  void IteratorAsc(F&& f) const {
    std::shared_lock lock(mu_);
    if (!state_) return;
    for (const Node& n : state_->order) {
      if (!f(n.first, n.second)) return;
    }
  }
  template <class F>
  void Iterator(F&& f) const {
    IteratorAsc(std::forward<F>(f));
  }
  template <class F>
  void IteratorDesc(F&& f) const {
    std::shared_lock lock(mu_);
    if (!state_) return;
    for (auto it = state_->order.rbegin(); it != state_->order.rend(); ++it) {
      if (!f(it->first, it->second)) return;
    }
  }

  // A JSON object whose members come in insertion order, keys as texts.
  rt::Result<rt::Bytes> MarshalJSON() const;
  std::string String() const;

 private:
  using Node = std::pair<rt::Any, rt::Any>;
  using Order = std::list<Node>;
  struct State {
    rt::Map<rt::Any, Order::iterator> index = rt::Map<rt::Any, Order::iterator>::Make();
    Order order;
  };

  rwmutex::RWMutex mu_;
  std::shared_ptr<State> state_;
};

inline ListMap NewListMap(bool safe = false) { return ListMap(safe); }

}  // namespace ymap
