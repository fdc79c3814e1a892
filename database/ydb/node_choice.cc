#include "database/ydb/state.h"
#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "util/yrand/yrand.h"

namespace ydb::detail {
namespace {

// The node whose range of weight × 100 holds a random draw; all-zero
// weights count as 1 each.
const StoredNode& ChooseByWeight(const std::vector<const StoredNode*>& nodes) {
  if (nodes.size() == 1) return *nodes[0];
  std::int64_t total = 0;
  for (const StoredNode* n : nodes) total += static_cast<std::int64_t>(n->node.Weight) * 100;
  const bool even = total == 0;
  if (even) total = 100 * static_cast<std::int64_t>(nodes.size());
  const std::int64_t r = yrand::N(0, total - 1);
  std::int64_t start = 0;
  for (const StoredNode* n : nodes) {
    const std::int64_t end = start + (even ? 1 : static_cast<std::int64_t>(n->node.Weight)) * 100;
    if (r >= start && r < end) return *n;
    start = end;
  }
  return *nodes.back();
}

}  // namespace

rt::Result<StoredNode> ChooseNodeLocked(std::string_view group, bool master) {
  const auto* list = Configs().groups.Find(std::string(group));
  if (!list) {
    return {{}, yerror::NewCodef(ycode::CodeInvalidConfiguration, "empty database configuration for item name '%s'",
                                 group)};
  }
  std::vector<const StoredNode*> masters, slaves;
  for (const StoredNode& n : *list) (n.node.Role == "slave" ? slaves : masters).push_back(&n);
  if (masters.empty()) {
    return {{}, yerror::NewCode(ycode::CodeInvalidConfiguration,
                                "at least one master node configuration's need to make sense")};
  }
  return {ChooseByWeight(master || slaves.empty() ? masters : slaves), nullptr};
}

}  // namespace ydb::detail
