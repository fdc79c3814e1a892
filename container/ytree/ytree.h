// BTree: an ordered map of any keys and values held as a B-tree of order m
// (at most m children per node) under a caller's comparator.
//
//   rt::Ptr<ytree::BTree> t = ytree::NewBTree(100, yutil::ComparatorString);
//   t->Set("a/b.txt", 1);
//   t->GetVar("a/b.txt").Int();   // 1
//   t->IteratorAscFrom("a/", false, [](const rt::Any& k, const rt::Any& v) { return true; });
//
// It locks only when made safe; then each operation holds the read or write
// lock for its whole run and the callbacks it calls run under that lock and
// must not call the same tree. Entries are shared: Left and Right hand out
// the stored entry, which the tree never changes in place. The nodes stay
// inside. The operations are in the method table too, so code that holds a
// tree in an Any walks it in key order through "Iterator".
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "container/ymap/funcs.h"
#include "container/yvar/yvar.h"
#include "internal/rt/any.h"
#include "internal/rt/error.h"
#include "internal/rt/map.h"
#include "internal/rt/method.h"
#include "internal/rt/ptr.h"
#include "internal/rt/record.h"
#include "internal/rt/scalar.h"
#include "internal/rwmutex/rwmutex.h"
#include "util/yutil/yutil.h"

namespace ytree {

using yutil::Comparator;
// A value given to the get-or-set forms that is of this type is called
// for the value to store.
using ymap::Factory;
// Walk callbacks: false ends the walk.
using ymap::WalkFunc;

struct BTreeEntry {
  YX_RECORD(BTreeEntry, "github.com/yondo/yx/container/ytree");
  YX_FIELD(Key, "", rt::Any);
  YX_FIELD(Value, "", rt::Any);
};

namespace detail {
struct Node;
struct State;
}  // namespace detail

// A handle: copies share one tree.
class BTree {
 public:
  YX_RECORD(BTree, "github.com/yondo/yx/container/ytree");
  // Go's zero record: empty, unsafe, without comparator or order.
  BTree();
  // Panics with "Invalid order, should be at least 3" for m below 3.
  BTree(rt::Int m, Comparator comparator, bool safe);

  // Stores the pair; an equal stored key is replaced with its value.
  void Set(const rt::Any& key, const rt::Any& value);
  void Sets(const rt::Map<rt::Any, rt::Any>& data);
  // Empties the tree, then stores every pair.
  void Replace(const rt::Map<rt::Any, rt::Any>& data);

  rt::Any Get(const rt::Any& key) const { return Search(key).first; }
  std::pair<rt::Any, bool> Search(const rt::Any& key) const;
  bool Contains(const rt::Any& key) const { return Search(key).second; }

  // Get and the get-or-set forms' results in a new unsafe Var.
  yvar::Var GetVar(const rt::Any& key) const { return yvar::Var(Get(key)); }
  yvar::Var GetVarOrSet(const rt::Any& key, const rt::Any& value) { return yvar::Var(GetOrSet(key, value)); }
  yvar::Var GetVarOrSetFunc(const rt::Any& key, const Factory& f) { return yvar::Var(GetOrSetFunc(key, f)); }
  yvar::Var GetVarOrSetFuncLock(const rt::Any& key, const Factory& f) { return yvar::Var(GetOrSetFuncLock(key, f)); }

  // The stored value; else value (a Factory called) is stored unless nil.
  rt::Any GetOrSet(const rt::Any& key, const rt::Any& value);
  // The factory runs unlocked; the first stored value wins.
  rt::Any GetOrSetFunc(const rt::Any& key, const Factory& f);
  // The factory runs under the write lock, only when the key is absent.
  rt::Any GetOrSetFuncLock(const rt::Any& key, const Factory& f);
  // True when the key was absent at the check.
  bool SetIfNotExist(const rt::Any& key, const rt::Any& value);
  bool SetIfNotExistFunc(const rt::Any& key, const Factory& f);
  bool SetIfNotExistFuncLock(const rt::Any& key, const Factory& f);

  // The removed value, nil when absent.
  rt::Any Remove(const rt::Any& key);
  void Removes(const rt::AnyList& keys);
  void Clear();

  rt::Int Size() const;
  bool IsEmpty() const { return Size() == 0; }
  // Levels: 0 when empty, 1 for a lone leaf.
  rt::Int Height() const;
  // The smallest and largest entries; nil when empty.
  rt::Ptr<BTreeEntry> Left() const;
  rt::Ptr<BTreeEntry> Right() const;
  rt::AnyList Keys() const;
  rt::AnyList Values() const;
  rt::Map<rt::Any, rt::Any> Map() const;
  // Keys as their yconv::String texts, filled in ascending key order.
  rt::AnyMap MapStrAny() const;
  rt::Ptr<BTree> Clone() const;

  void Iterator(const WalkFunc& f) const { IteratorAsc(f); }
  void IteratorFrom(const rt::Any& key, bool match, const WalkFunc& f) const { IteratorAscFrom(key, match, f); }
  void IteratorAsc(const WalkFunc& f) const;
  void IteratorDesc(const WalkFunc& f) const;
  // From key, included when stored. An absent key with match true visits
  // nothing; with match false the walk starts at the nearest stored key in
  // the walk's direction.
  void IteratorAscFrom(const rt::Any& key, bool match, const WalkFunc& f) const;
  void IteratorDescFrom(const rt::Any& key, bool match, const WalkFunc& f) const;

  // One key per line in ascending order, indented four blanks per level
  // below the root; empty for an empty tree.
  std::string String() const;
  void Print() const;
  // {"key":value,...} with keys in ascending order; null when empty.
  rt::Result<rt::Bytes> MarshalJSON() const;

  YX_METHOD(Clear);
  YX_METHOD(Clone);
  YX_METHOD(Contains);
  YX_METHOD(Get);
  YX_METHOD(GetOrSet);
  YX_METHOD(GetOrSetFunc);
  YX_METHOD(GetOrSetFuncLock);
  YX_METHOD(GetVar);
  YX_METHOD(GetVarOrSet);
  YX_METHOD(GetVarOrSetFunc);
  YX_METHOD(GetVarOrSetFuncLock);
  YX_METHOD(Height);
  YX_METHOD(IsEmpty);
  YX_METHOD(Iterator);
  YX_METHOD(IteratorAsc);
  YX_METHOD(IteratorAscFrom);
  YX_METHOD(IteratorDesc);
  YX_METHOD(IteratorDescFrom);
  YX_METHOD(IteratorFrom);
  YX_METHOD(Keys);
  YX_METHOD(Left);
  YX_METHOD(Map);
  YX_METHOD(MapStrAny);
  YX_METHOD(MarshalJSON);
  YX_METHOD(Print);
  YX_METHOD(Remove);
  YX_METHOD(Removes);
  YX_METHOD(Replace);
  YX_METHOD(Right);
  YX_METHOD(Set);
  YX_METHOD(SetIfNotExist);
  YX_METHOD(SetIfNotExistFunc);
  YX_METHOD(SetIfNotExistFuncLock);
  YX_METHOD(Sets);
  YX_METHOD(Size);
  YX_METHOD(String);
  YX_METHOD(Values);

 private:
  struct Pos {
    detail::Node* node;
    std::size_t index;
  };
  struct Found {
    detail::Node* node;
    std::size_t index;
    bool found;
  };

  rt::Int Compare(const rt::Any& a, const rt::Any& b) const;
  std::pair<std::size_t, bool> SearchNode(const detail::Node* node, const rt::Any& key) const;
  Found SearchRecursively(const rt::Any& key) const;
  void Insert(const rt::Any& key, const rt::Any& value);
  void Split(detail::Node* node);
  rt::Any RemoveKey(const rt::Any& key);
  void Rebalance(detail::Node* node, rt::Any deleted);
  rt::Any SetChecked(const rt::Any& key, rt::Any value);
  void ClearLocked();

  Pos First() const;
  Pos Last() const;
  bool Next(Pos& p) const;
  bool Prev(Pos& p) const;
  bool ClimbAsc(Pos& p, const rt::Any& key) const;
  bool ClimbDesc(Pos& p, const rt::Any& key) const;
  void Walk(Pos p, bool ascending, const WalkFunc& f) const;
  void WalkFrom(const rt::Any& key, bool match, bool ascending, const WalkFunc& f) const;
  void List(const detail::Node* node, int level, std::string& out) const;

  std::shared_ptr<detail::State> s_;
};

// A new empty tree; it locks when safe is true.
rt::Ptr<BTree> NewBTree(rt::Int m, Comparator comparator, bool safe = false);

}  // namespace ytree
