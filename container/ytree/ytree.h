// BTree: an ordered map of any keys and values held as a B-tree of order m
// (at most m children per node) under a caller's comparator.
//
//   rt::Ptr<ytree::BTree> t = ytree::NewBTree(100, CompareTexts);
//   t->Set("a/b.txt", 1);
//   t->IteratorAscFrom("a/", false, [](const rt::Any& k, const rt::Any& v) { return true; });
//
// It locks only when made safe; then each operation holds the read or write
// lock for its whole run and the callbacks it calls run under that lock and
// must not call the same tree. Entries are shared: Left and Right hand out
// the stored entry, which the tree never changes in place.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "internal/rt/any.h"
#include "internal/rt/error.h"
#include "internal/rt/func.h"
#include "internal/rt/map.h"
#include "internal/rt/ptr.h"
#include "internal/rt/scalar.h"
#include "internal/rwmutex/rwmutex.h"

namespace ytree {

// Negative when a sorts before b, 0 when they are equal, positive after.
using Comparator = std::function<int(const rt::Any& a, const rt::Any& b)>;
// A value given to the get-or-set forms that is of this type is called
// for the value to store.
using Factory = rt::Func<rt::Any()>;
// Walk callbacks: false ends the walk.
using WalkFunc = std::function<bool(const rt::Any& key, const rt::Any& value)>;

struct BTreeEntry {
  rt::Any Key;
  rt::Any Value;
};
using Entry = std::shared_ptr<const BTreeEntry>;

struct BTreeNode {
  BTreeNode* Parent = nullptr;
  std::vector<Entry> Entries;                       // ascending
  std::vector<std::unique_ptr<BTreeNode>> Children;  // empty for a leaf, else one more than Entries
};

class BTree {
 public:
  // Panics with "Invalid order, should be at least 3" for m below 3.
  BTree(rt::Int m, Comparator comparator, bool safe);
  BTree(const BTree&) = delete;
  BTree& operator=(const BTree&) = delete;

  // Stores the pair; an equal stored key is replaced with its value.
  void Set(const rt::Any& key, const rt::Any& value);
  void Sets(const rt::Map<rt::Any, rt::Any>& data);
  // Empties the tree, then stores every pair.
  void Replace(const rt::Map<rt::Any, rt::Any>& data);

  rt::Any Get(const rt::Any& key) const { return Search(key).first; }
  std::pair<rt::Any, bool> Search(const rt::Any& key) const;
  bool Contains(const rt::Any& key) const { return Search(key).second; }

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
  // The smallest and largest entries; null when empty.
  Entry Left() const;
  Entry Right() const;
  rt::AnyList Keys() const;
  rt::AnyList Values() const;
  rt::Map<rt::Any, rt::Any> Map() const;
  // Keys as their yconv::String texts, filled in ascending key order.
  rt::AnyMap MapStrAny() const;
  rt::Ptr<BTree> Clone() const;
  // The root node, null when empty, for inspection by an owner that
  // serialises every use; valid until the tree next changes.
  const BTreeNode* Root() const { return root_.get(); }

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

 private:
  struct Pos {
    BTreeNode* node;
    std::size_t index;
  };
  struct Found {
    BTreeNode* node;
    std::size_t index;
    bool found;
  };

  int Compare(const rt::Any& a, const rt::Any& b) const;
  std::pair<std::size_t, bool> SearchNode(const BTreeNode* node, const rt::Any& key) const;
  Found SearchRecursively(const rt::Any& key) const;
  void Insert(const rt::Any& key, const rt::Any& value);
  void Split(BTreeNode* node);
  rt::Any RemoveKey(const rt::Any& key);
  void Rebalance(BTreeNode* node, rt::Any deleted);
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
  void List(const BTreeNode* node, int level, std::string& out) const;

  mutable rwmutex::RWMutex mu_;
  std::unique_ptr<BTreeNode> root_;
  Comparator comparator_;
  std::size_t size_ = 0;
  std::size_t m_;
};

// A new empty tree; it locks when safe is true.
rt::Ptr<BTree> NewBTree(rt::Int m, Comparator comparator, bool safe = false);

}  // namespace ytree
