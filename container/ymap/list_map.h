// ListMap: keys of any type to values of any type, walked in the order in
// which keys were first stored; a key stored again keeps its place.
//
//   ymap::ListMap m;
//   m.Set("b", 1); m.Set("a", 2); m.Set("b", 3);   // Keys: "b", "a"
//
// It locks only when made safe; walk callbacks run under the read lock and
// must not call the same map. A copy is a second handle on the same map.
// The walks are in the method table too, so code that holds a ListMap in an
// Any walks it in order through "Iterator".
#pragma once

#include <list>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <utility>

#include "container/ymap/funcs.h"
#include "container/yvar/yvar.h"
#include "internal/rt/any.h"
#include "internal/rt/error.h"
#include "internal/rt/map.h"
#include "internal/rt/method.h"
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
  // Get in a new unsafe Var.
  yvar::Var GetVar(const rt::Any& key) const { return yvar::Var(Get(key)); }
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
  void IteratorAsc(const WalkFunc& f) const;
  void Iterator(const WalkFunc& f) const { IteratorAsc(f); }
  void IteratorDesc(const WalkFunc& f) const;

  // A JSON object whose members come in insertion order, keys as texts.
  rt::Result<rt::Bytes> MarshalJSON() const;
  std::string String() const;

  YX_METHOD(Clear);
  YX_METHOD(Contains);
  YX_METHOD(Get);
  YX_METHOD(GetVar);
  YX_METHOD(IsEmpty);
  YX_METHOD(Iterator);
  YX_METHOD(IteratorAsc);
  YX_METHOD(IteratorDesc);
  YX_METHOD(Keys);
  YX_METHOD(MarshalJSON);
  YX_METHOD(Remove);
  YX_METHOD(Set);
  YX_METHOD(Size);
  YX_METHOD(String);
  YX_METHOD(Values);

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
