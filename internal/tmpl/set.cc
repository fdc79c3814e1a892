/*
 * Looks names up in the set's maps and hands back borrowed pointers, null when absent; the set
 * keeps ownership of what they point to.
 */
#include "internal/tmpl/set.h"

namespace tmpl {

Tree* Set::Find(std::string_view name) const {
  auto it = trees.find(name);
  return it == trees.end() ? nullptr : it->second.get();
}

void Set::Add(std::shared_ptr<Tree> tree) {
  std::string name = tree->name;
  trees[std::move(name)] = std::move(tree);
}

const rt::Any* Set::FindFunc(std::string_view name) const {
  auto it = funcs.find(name);
  return it == funcs.end() ? nullptr : &it->second;
}

}  // namespace tmpl
