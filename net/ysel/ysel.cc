/*
 * Hands out a service's nodes in turn. Update replaces the list and resets the position, Pick
 * reads both and moves on, and one mutex guards the pair.
 */
#include "net/ysel/ysel.h"

#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "internal/intlog/intlog.h"

namespace ysel {

std::string Nodes::String() const {
  std::string out;
  for (const NodePtr& n : items) {
    if (!out.empty()) out += ',';
    out += n->Address();
  }
  return out;
}

rt::error SelectorRoundRobin::Update(const rt::Context& ctx, Nodes nodes) {
  // Must come before the move below, which empties nodes.
  intlog::Printf(ctx, "Update nodes: %s", nodes.String());
  std::lock_guard lock(mu_);
  nodes_ = std::move(nodes);
  next_ = 0;
  return nullptr;
}

Picked SelectorRoundRobin::Pick(const rt::Context& ctx) {
  std::lock_guard lock(mu_);
  // This check also keeps the index and the modulo below from working on an empty list.
  if (nodes_.items.empty()) return {nullptr, nullptr, yerror::NewCode(ycode::CodeNotFound, "no node to pick")};
  NodePtr node = nodes_.items[next_];
  // With three nodes the position runs 0, 1, 2, 0.
  next_ = (next_ + 1) % nodes_.items.size();
  intlog::Printf(ctx, "Picked node: %s", node->Address());
  // done is left empty, so a caller must test it before calling it.
  return {std::move(node), nullptr, nullptr};
}

const Builder& GetBuilder() {
  static const BuilderRoundRobin* builder = new BuilderRoundRobin();
  return *builder;
}

}  // namespace ysel
