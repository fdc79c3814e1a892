// The inside of a BTree: its nodes and the state its handles share.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "container/ytree/ytree.h"

namespace ytree::detail {

using Entry = rt::Ptr<BTreeEntry>;

struct Node {
  Node* Parent = nullptr;                     // null for the root
  std::vector<Entry> Entries;                 // ascending
  std::vector<std::unique_ptr<Node>> Children;  // empty for a leaf, else one more than Entries
};

struct State {
  mutable rwmutex::RWMutex mu;
  std::unique_ptr<Node> root;  // null exactly when the tree is empty
  Comparator comparator;
  std::size_t size = 0;
  std::size_t m = 0;  // the order: the most children a node may have
};

}  // namespace ytree::detail
