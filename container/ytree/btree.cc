/*
 * Stores key-value entries in a B-tree ordered by the caller's comparator; handles reach the nodes
 * through the shared State in s_. Operations lock s_->mu, shared to read and exclusive to change,
 * then call private helpers such as Insert, RemoveKey and Walk, which take no lock and rely on the
 * caller's. Key edits begin with SearchRecursively; after an insertion Split pushes overfull nodes
 * upwards, after a removal Rebalance refills underfull ones. Walks move a Pos through Next or
 * Prev, which climb by searching the parent nodes for the current key.
 */
#include <algorithm>
#include <cstdio>
#include <mutex>
#include <shared_mutex>

#include "container/ytree/ytree.h"
#include "container/ytree/node.h"
#include "internal/json/json.h"
#include "internal/rt/format.h"
#include "internal/rt/json_string.h"
#include "internal/rt/panic.h"
#include "util/yconv/yconv.h"

namespace ytree {
namespace {

using detail::Entry;
using detail::Node;

std::string KeyText(const rt::Any& key) { return rt::SprintList(std::span<const rt::Any>(&key, 1)); }

}  // namespace

// Allocates the state at once, so s_ is set here for the other constructor too, which delegates to
// this one.
BTree::BTree() : s_(std::make_shared<detail::State>()) {}

BTree::BTree(rt::Int m, Comparator comparator, bool safe) : BTree() {
  // With m = 3 Split leaves one entry on each side of the middle; m = 2 would put the middle at
  // index 0 and leave the left node empty. Checking before the cast also refuses negative orders.
  if (m < 3) rt::Throw(rt::Any(std::string("Invalid order, should be at least 3")));
  s_->mu = rwmutex::Create(safe);
  s_->comparator = std::move(comparator);
  s_->m = static_cast<std::size_t>(m);
}

rt::Ptr<BTree> NewBTree(rt::Int m, Comparator comparator, bool safe) {
  return rt::New<BTree>(m, std::move(comparator), safe);
}

rt::Int BTree::Compare(const rt::Any& a, const rt::Any& b) const {
  // Reached only when two keys meet: lookups in an empty tree and the first insertion compare
  // nothing.
  if (!s_->comparator) rt::Throw(rt::Any(std::string("comparator is missing for tree")));
  return s_->comparator(a, b);
}

// The key's position in node and whether it is stored there; else the
// position it would be inserted at.
std::pair<std::size_t, bool> BTree::SearchNode(const Node* node, const rt::Any& key) const {
  // Signed bounds let hi fall to -1 when key sorts before the first entry. For entries {10, 20,
  // 30} and key 25, mid 1 moves lo to 2, mid 2 moves hi to 1, and position 2 is returned.
  std::ptrdiff_t lo = 0, hi = static_cast<std::ptrdiff_t>(node->Entries.size()) - 1;
  while (lo <= hi) {
    const std::ptrdiff_t mid = lo + (hi - lo) / 2;
    const std::int64_t c = Compare(key, node->Entries[static_cast<std::size_t>(mid)]->Key);
    if (c == 0) return {static_cast<std::size_t>(mid), true};
    if (c < 0) {
      hi = mid - 1;
    } else {
      lo = mid + 1;
    }
  }
  return {static_cast<std::size_t>(lo), false};
}

// An absent key ends in a leaf at its insertion index, which Insert and WalkFrom depend on. The
// node is null only for an empty tree.
BTree::Found BTree::SearchRecursively(const rt::Any& key) const {
  Node* node = s_->root.get();
  if (!node) return {nullptr, 0, false};
  for (;;) {
    auto [pos, found] = SearchNode(node, key);
    if (found || node->Children.empty()) return {node, pos, found};
    // Child pos covers the keys between entries pos - 1 and pos. An inner node has one more child
    // than entries, so pos may equal Entries.size().
    node = node->Children[pos].get();
  }
}

void BTree::Insert(const rt::Any& key, const rt::Any& value) {
  Entry entry = rt::New<BTreeEntry>(BTreeEntry{key, value});
  if (!s_->root) {
    s_->root = std::make_unique<Node>();
    s_->root->Entries.push_back(std::move(entry));
    s_->size = 1;
    return;
  }
  Found f = SearchRecursively(key);
  if (f.found) {
    // Swaps the whole entry instead of writing into it, so one handed out earlier by Left or Right
    // keeps its key and value.
    f.node->Entries[f.index] = std::move(entry);
    return;
  }
  f.node->Entries.insert(f.node->Entries.begin() + static_cast<std::ptrdiff_t>(f.index), std::move(entry));
  ++s_->size;
  // Must come last, as a split frees f.node.
  Split(f.node);
}

// Splits a node holding m entries around its middle entry, which moves up.
void BTree::Split(Node* node) {
  // Entries arrive one at a time, so an overfull node holds exactly m. With m = 4, {10, 20, 30,
  // 40} has middle 1: 20 moves up, {10} goes left and {30, 40} right. The parent gains an entry
  // and may overflow in turn, hence the loop.
  while (node->Entries.size() > s_->m - 1) {
    const std::size_t middle = (s_->m - 1) / 2;
    auto left = std::make_unique<Node>();
    auto right = std::make_unique<Node>();
    auto& entries = node->Entries;
    left->Entries.assign(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(middle));
    right->Entries.assign(entries.begin() + static_cast<std::ptrdiff_t>(middle) + 1, entries.end());
    // The left half has middle entries and so needs middle + 1 children, indexes 0 to middle.
    // Parent is set before the move, which leaves the old slot null.
    for (std::size_t i = 0; i < node->Children.size(); ++i) {
      Node* side = i <= middle ? left.get() : right.get();
      node->Children[i]->Parent = side;
      side->Children.push_back(std::move(node->Children[i]));
    }
    Entry up = entries[middle];
    Node* parent = node->Parent;
    if (!parent) {
      auto root = std::make_unique<Node>();
      root->Entries.push_back(std::move(up));
      left->Parent = right->Parent = root.get();
      root->Children.push_back(std::move(left));
      root->Children.push_back(std::move(right));
      // Frees node, the former root. The new level lies above both halves, so the leaves stay
      // equally deep.
      s_->root = std::move(root);
      return;
    }
    left->Parent = right->Parent = parent;
    // up is not in parent yet, so its insertion position is the index of the child slot node
    // occupies; left takes that slot and right the one after.
    const std::size_t pos = SearchNode(parent, up->Key).first;
    parent->Entries.insert(parent->Entries.begin() + static_cast<std::ptrdiff_t>(pos), std::move(up));
    parent->Children[pos] = std::move(left);  // frees node
    parent->Children.insert(parent->Children.begin() + static_cast<std::ptrdiff_t>(pos) + 1, std::move(right));
    node = parent;
  }
}

// Needs the write lock held. The tree shrinks only at a leaf: an entry in an inner node is
// overwritten by its predecessor, which is taken out of a leaf instead.
rt::Any BTree::RemoveKey(const rt::Any& key) {
  Found f = SearchRecursively(key);
  if (!f.found) return rt::Any();
  rt::Any value = f.node->Entries[f.index]->Value;
  if (!f.node->Children.empty()) {
    // The largest key of the left subtree takes the entry's place.
    Node* leaf = f.node->Children[f.index].get();
    while (!leaf->Children.empty()) leaf = leaf->Children.back().get();
    Entry predecessor = leaf->Entries.back();
    leaf->Entries.pop_back();
    f.node->Entries[f.index] = predecessor;
    // The predecessor's key leads Rebalance up from the leaf. In f.node it now stands at f.index,
    // which is also the index of the child descended into.
    Rebalance(leaf, predecessor->Key);
  } else {
    rt::Any deleted = f.node->Entries[f.index]->Key;
    f.node->Entries.erase(f.node->Entries.begin() + static_cast<std::ptrdiff_t>(f.index));
    Rebalance(f.node, std::move(deleted));
    // Rebalance leaves a root without children alone even at zero entries. It must go, since First
    // and Last callers index into any root they find.
    if (s_->root->Entries.empty()) s_->root.reset();
  }
  --s_->size;
  return value;
}

// Restores the minimum fill of node after an entry with key deleted left
// it: by borrowing from a sibling, else by merging with one, upwards.
void BTree::Rebalance(Node* node, rt::Any deleted) {
  // Half the order rounded up, less one: 2 for m = 5. A merge then joins at most 1 + 1 + 2 = 4
  // entries, within the limit of m - 1.
  const std::size_t min_entries = (s_->m + 1) / 2 - 1;
  while (node && node->Entries.size() < min_entries && node->Parent) {
    Node* parent = node->Parent;
    auto& pe = parent->Entries;
    auto& pc = parent->Children;
    // deleted has left node but still sorts where node lies, so this gives node's own child index;
    // pe[p - 1] and pe[p] are the separators beside it.
    const std::size_t p = SearchNode(parent, deleted).first;
    Node* left = p >= 1 ? pc[p - 1].get() : nullptr;
    Node* right = p + 1 < pc.size() ? pc[p + 1].get() : nullptr;
    if (left && left->Entries.size() > min_entries) {
      // Borrowing rotates through the parent to keep the order: with left {10, 20}, separator 30
      // and an empty node, node becomes {30}, the separator 20 and left {10}.
      node->Entries.insert(node->Entries.begin(), pe[p - 1]);
      pe[p - 1] = left->Entries.back();
      left->Entries.pop_back();
      // In inner nodes the sibling's last subtree, whose keys lie between the old and new
      // separators, moves along to keep one more child than entries.
      if (!left->Children.empty()) {
        left->Children.back()->Parent = node;
        node->Children.insert(node->Children.begin(), std::move(left->Children.back()));
        left->Children.pop_back();
      }
      return;
    }
    if (right && right->Entries.size() > min_entries) {
      node->Entries.push_back(pe[p]);
      pe[p] = right->Entries.front();
      right->Entries.erase(right->Entries.begin());
      if (!right->Children.empty()) {
        right->Children.front()->Parent = node;
        node->Children.push_back(std::move(right->Children.front()));
        right->Children.erase(right->Children.begin());
      }
      return;
    }
    // Merge the sibling and the separator between them into node.
    const std::size_t sep = right ? p : p - 1;
    std::vector<Entry> entries;
    std::vector<std::unique_ptr<Node>> children;
    // node is itself first or second, so the merged contents are gathered in fresh vectors before
    // it is overwritten.
    Node* first = right ? node : left;
    Node* second = right ? right : node;
    entries.insert(entries.end(), first->Entries.begin(), first->Entries.end());
    entries.push_back(pe[sep]);
    entries.insert(entries.end(), second->Entries.begin(), second->Entries.end());
    for (Node* from : {first, second}) {
      for (auto& c : from->Children) children.push_back(std::move(c));
    }
    for (auto& c : children) c->Parent = node;
    node->Entries = std::move(entries);
    node->Children = std::move(children);
    // The separator has now left parent, so its key locates parent one level up in the next round.
    deleted = pe[sep]->Key;
    pe.erase(pe.begin() + static_cast<std::ptrdiff_t>(sep));
    const std::size_t gone = right ? p + 1 : p - 1;
    pc.erase(pc.begin() + static_cast<std::ptrdiff_t>(gone));
    if (parent == s_->root.get() && pe.empty()) {
      // The root's only remaining child is node. It is moved out first because replacing s_->root
      // destroys the old root and whatever it still owns.
      std::unique_ptr<Node> n = std::move(pc.front());
      n->Parent = nullptr;
      s_->root = std::move(n);  // frees the old root
      return;
    }
    node = parent;
  }
}

void BTree::Set(const rt::Any& key, const rt::Any& value) {
  std::unique_lock lock(s_->mu);
  Insert(key, value);
}

void BTree::Sets(const rt::Map<rt::Any, rt::Any>& data) {
  std::unique_lock lock(s_->mu);
  for (const auto& [k, v] : data) Insert(k, v);
}

void BTree::Replace(const rt::Map<rt::Any, rt::Any>& data) {
  std::unique_lock lock(s_->mu);
  // Clear would lock the mutex a second time.
  ClearLocked();
  for (const auto& [k, v] : data) Insert(k, v);
}

std::pair<rt::Any, bool> BTree::Search(const rt::Any& key) const {
  std::shared_lock lock(s_->mu);
  Found f = SearchRecursively(key);
  if (!f.found) return {rt::Any(), false};
  return {f.node->Entries[f.index]->Value, true};
}

// The write-locked step of the get-or-set forms.
rt::Any BTree::SetChecked(const rt::Any& key, rt::Any value) {
  std::unique_lock lock(s_->mu);
  // Looks again because another writer may have stored the key since the caller's read-locked
  // check; that value then wins.
  Found f = SearchRecursively(key);
  if (f.found) return f.node->Entries[f.index]->Value;
  // Runs the factory with the write lock held. A nil result is returned but not stored.
  if (value.Is<Factory>()) value = value.Get<Factory>()();
  if (!value.IsNil()) Insert(key, value);
  return value;
}

rt::Any BTree::GetOrSet(const rt::Any& key, const rt::Any& value) {
  if (auto [v, found] = Search(key); found) return v;
  return SetChecked(key, value);
}

rt::Any BTree::GetOrSetFunc(const rt::Any& key, const Factory& f) {
  if (auto [v, found] = Search(key); found) return v;
  // f() is evaluated before SetChecked locks, so its result may be discarded if another writer
  // came first.
  return SetChecked(key, f());
}

rt::Any BTree::GetOrSetFuncLock(const rt::Any& key, const Factory& f) {
  if (auto [v, found] = Search(key); found) return v;
  // Wrapped in an Any, f is recognised by SetChecked and called under its lock.
  return SetChecked(key, rt::Any(f));
}

bool BTree::SetIfNotExist(const rt::Any& key, const rt::Any& value) {
  if (Contains(key)) return false;
  SetChecked(key, value);
  return true;
}

bool BTree::SetIfNotExistFunc(const rt::Any& key, const Factory& f) {
  if (Contains(key)) return false;
  SetChecked(key, f());
  return true;
}

bool BTree::SetIfNotExistFuncLock(const rt::Any& key, const Factory& f) {
  if (Contains(key)) return false;
  SetChecked(key, rt::Any(f));
  return true;
}

rt::Any BTree::Remove(const rt::Any& key) {
  std::unique_lock lock(s_->mu);
  return RemoveKey(key);
}

void BTree::Removes(const rt::AnyList& keys) {
  std::unique_lock lock(s_->mu);
  // Absent keys change nothing, size included.
  for (const rt::Any& k : keys) RemoveKey(k);
}

void BTree::ClearLocked() {
  s_->root.reset();
  s_->size = 0;
}

void BTree::Clear() {
  std::unique_lock lock(s_->mu);
  ClearLocked();
}

rt::Int BTree::Size() const {
  std::shared_lock lock(s_->mu);
  return static_cast<std::int64_t>(s_->size);
}

rt::Int BTree::Height() const {
  std::shared_lock lock(s_->mu);
  std::int64_t h = 0;
  // One path is enough, as splits and merges keep every leaf at the same depth.
  for (const Node* n = s_->root.get(); n; n = n->Children.empty() ? nullptr : n->Children.front().get()) ++h;
  return h;
}

rt::Ptr<BTreeEntry> BTree::Left() const {
  std::shared_lock lock(s_->mu);
  if (!s_->root) return nullptr;
  Pos p = First();
  return p.node->Entries[p.index];
}

rt::Ptr<BTreeEntry> BTree::Right() const {
  std::shared_lock lock(s_->mu);
  if (!s_->root) return nullptr;
  Pos p = Last();
  return p.node->Entries[p.index];
}

rt::AnyList BTree::Keys() const {
  std::shared_lock lock(s_->mu);
  rt::AnyList out = rt::AnyList::Make(0, s_->size);
  // The comma expression yields true, so the walk runs to the end.
  if (s_->root) Walk(First(), true, [&](const rt::Any& k, const rt::Any&) { return out.Append(k), true; });
  return out;
}

rt::AnyList BTree::Values() const {
  std::shared_lock lock(s_->mu);
  rt::AnyList out = rt::AnyList::Make(0, s_->size);
  if (s_->root) Walk(First(), true, [&](const rt::Any&, const rt::Any& v) { return out.Append(v), true; });
  return out;
}

rt::Map<rt::Any, rt::Any> BTree::Map() const {
  std::shared_lock lock(s_->mu);
  auto out = rt::Map<rt::Any, rt::Any>::Make(s_->size);
  if (s_->root) Walk(First(), true, [&](const rt::Any& k, const rt::Any& v) { return out.Set(k, v), true; });
  return out;
}

rt::AnyMap BTree::MapStrAny() const {
  std::shared_lock lock(s_->mu);
  rt::AnyMap out = rt::AnyMap::Make(s_->size);
  if (s_->root) Walk(First(), true, [&](const rt::Any& k, const rt::Any& v) { return out.Set(yconv::String(k), v), true; });
  return out;
}

rt::Ptr<BTree> BTree::Clone() const {
  rt::Ptr<BTree> copy = NewBTree(static_cast<std::int64_t>(s_->m), s_->comparator, s_->mu.IsSafe());
  // Map takes and releases the read lock itself. Sets builds new nodes and entries, so later edits
  // of one tree do not reach the other.
  copy->Sets(Map());
  return copy;
}

BTree::Pos BTree::First() const {
  Node* n = s_->root.get();
  while (!n->Children.empty()) n = n->Children.front().get();
  return {n, 0};
}

BTree::Pos BTree::Last() const {
  Node* n = s_->root.get();
  while (!n->Children.empty()) n = n->Children.back().get();
  return {n, n->Entries.size() - 1};
}

// The first ancestor entry above key, climbing from p's node.
bool BTree::ClimbAsc(Pos& p, const rt::Any& key) const {
  // key lies under child pos of n, so entry pos is the next larger one. A pos past the last entry
  // means the rightmost child, and the climb goes on; p is unchanged when the root has none
  // either.
  for (Node* n = p.node->Parent; n; n = n->Parent) {
    const std::size_t pos = SearchNode(n, key).first;
    if (pos < n->Entries.size()) {
      p = {n, pos};
      return true;
    }
  }
  return false;
}

// The first ancestor entry below key, climbing from p's node.
bool BTree::ClimbDesc(Pos& p, const rt::Any& key) const {
  // Entry pos - 1 is the one just below child pos; at pos 0 nothing smaller is in this node.
  for (Node* n = p.node->Parent; n; n = n->Parent) {
    const std::size_t pos = SearchNode(n, key).first;
    if (pos >= 1) {
      p = {n, pos - 1};
      return true;
    }
  }
  return false;
}

// The successor of an inner entry is the smallest entry under child index + 1. In a leaf it is the
// next entry or, past the last, the nearest larger ancestor.
bool BTree::Next(Pos& p) const {
  if (!p.node->Children.empty()) {
    Node* n = p.node->Children[p.index + 1].get();
    while (!n->Children.empty()) n = n->Children.front().get();
    p = {n, 0};
    return true;
  }
  if (p.index + 1 < p.node->Entries.size()) {
    ++p.index;
    return true;
  }
  return ClimbAsc(p, p.node->Entries[p.index]->Key);
}

// Mirrors Next: child p.index holds the keys just below entry p.index, so its largest entry is the
// predecessor.
bool BTree::Prev(Pos& p) const {
  if (!p.node->Children.empty()) {
    Node* n = p.node->Children[p.index].get();
    while (!n->Children.empty()) n = n->Children.back().get();
    p = {n, n->Entries.size() - 1};
    return true;
  }
  if (p.index >= 1) {
    --p.index;
    return true;
  }
  return ClimbDesc(p, p.node->Entries[p.index]->Key);
}

// p must name a stored entry, as f is called before the first step.
void BTree::Walk(Pos p, bool ascending, const WalkFunc& f) const {
  do {
    const Entry e = p.node->Entries[p.index];
    if (!f(e->Key, e->Value)) return;
  } while (ascending ? Next(p) : Prev(p));
}

void BTree::IteratorAsc(const WalkFunc& f) const {
  std::shared_lock lock(s_->mu);
  if (s_->root) Walk(First(), true, f);
}

void BTree::IteratorDesc(const WalkFunc& f) const {
  std::shared_lock lock(s_->mu);
  if (s_->root) Walk(Last(), false, f);
}

void BTree::WalkFrom(const rt::Any& key, bool match, bool ascending, const WalkFunc& f) const {
  std::shared_lock lock(s_->mu);
  Found found = SearchRecursively(key);
  if (!found.node) return;
  Pos p{found.node, found.index};
  if (!found.found) {
    if (match) return;
    // found.node is a leaf and found.index the key's insertion place.
    const bool inside = ascending ? p.index < p.node->Entries.size() : p.index >= 1;
    if (inside) {
      // The index names the first entry above key, so a descending walk starts one earlier. For
      // leaf {10, 20} and key 15 the index is 1: ascending starts at 20, descending at 10.
      if (!ascending) --p.index;
    } else if (!(ascending ? ClimbAsc(p, key) : ClimbDesc(p, key))) {
      return;
    }
  }
  Walk(p, ascending, f);
}

void BTree::IteratorAscFrom(const rt::Any& key, bool match, const WalkFunc& f) const { WalkFrom(key, match, true, f); }

void BTree::IteratorDescFrom(const rt::Any& key, bool match, const WalkFunc& f) const {
  WalkFrom(key, match, false, f);
}

void BTree::List(const Node* node, int level, std::string& out) const {
  const std::size_t n = node->Entries.size();
  // Runs one past the last entry to reach the final child; child e is printed before entry e to
  // keep ascending order.
  for (std::size_t e = 0; e <= n; ++e) {
    if (e < node->Children.size()) List(node->Children[e].get(), level + 1, out);
    if (e < n) {
      out.append(static_cast<std::size_t>(level) * 4, ' ');
      out += KeyText(node->Entries[e]->Key);
      out += '\n';
    }
  }
}

std::string BTree::String() const {
  std::shared_lock lock(s_->mu);
  std::string out;
  if (s_->root) List(s_->root.get(), 0, out);
  return out;
}

void BTree::Print() const { std::printf("%s\n", String().c_str()); }

rt::Result<rt::Bytes> BTree::MarshalJSON() const {
  std::shared_lock lock(s_->mu);
  if (!s_->root) return {rt::BytesOf("null"), nullptr};
  std::string out = "{";
  rt::error err;
  Walk(First(), true, [&](const rt::Any& k, const rt::Any& v) {
    auto [value, e] = json::Marshal(v);
    if (e) {
      // Returning false only ends the walk, so err carries the failure out and the partial text is
      // dropped.
      err = e;
      return false;
    }
    // Anything beyond the opening brace means a pair has been written.
    if (out.size() > 1) out += ',';
    rt::AppendJSONString(out, KeyText(k), true);
    out += ':';
    out += rt::View(value);
    return true;
  });
  if (err) return {rt::Bytes(), err};
  out += '}';
  return {rt::BytesOf(out), nullptr};
}

}  // namespace ytree
