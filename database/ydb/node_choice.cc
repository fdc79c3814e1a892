/*
 * Picks the node of a configuration group that is to serve a request for a master or a slave.
 * ChooseNodeLocked counts both roles and settles the wanted one, and ChooseByWeight then draws
 * among the nodes of that role. A group without a master is refused even for a slave request,
 * while a group without slaves serves such a request from its masters. The result points into the
 * stored list, so it is good only while that list stays unchanged.
 */
#include "database/ydb/state.h"
#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "util/yrand/yrand.h"

namespace ydb::detail {
namespace {

bool IsSlave(const StoredNode& n) { return n.node.Role == "slave"; }

// The node of the wanted role whose range of weight × 100 holds a random
// draw; all-zero weights count as 1 each.
const StoredNode& ChooseByWeight(const rt::Slice<StoredNode>& list, bool slave, std::int64_t count) {
  const auto eligible = [&](const StoredNode& n) { return IsSlave(n) == slave; };
  std::int64_t total = 0;
  const StoredNode* last = nullptr;
  for (const StoredNode& n : list) {
    if (!eligible(n)) continue;
    total += static_cast<std::int64_t>(n.node.Weight) * 100;
    last = &n;
  }
  // Relies on count being the number of eligible nodes and at least 1; otherwise last would be
  // null.
  if (count == 1) return *last;
  const bool even = total == 0;
  if (even) total = 100 * count;
  // Weights 1 and 3 give a total of 400: the first node takes draws 0 to 99, the second 100 to
  // 399.
  const std::int64_t r = yrand::N(0, total - 1);
  std::int64_t start = 0;
  for (const StoredNode& n : list) {
    if (!eligible(n)) continue;
    const std::int64_t end = start + (even ? 1 : static_cast<std::int64_t>(n.node.Weight)) * 100;
    if (r >= start && r < end) return n;
    start = end;
  }
  return *last;
}

}  // namespace

rt::Result<const StoredNode*> ChooseNodeLocked(std::string_view group, bool master) {
  const auto* list = Configs().groups.Find(group);
  if (!list) {
    return {nullptr, yerror::NewCodef(ycode::CodeInvalidConfiguration,
                                      "empty database configuration for item name '%s'", group)};
  }
  std::int64_t slaves = 0;
  for (const StoredNode& n : *list) slaves += IsSlave(n) ? 1 : 0;
  const std::int64_t masters = static_cast<std::int64_t>(list->Len()) - slaves;
  if (masters == 0) {
    return {nullptr, yerror::NewCode(ycode::CodeInvalidConfiguration,
                                     "at least one master node configuration's need to make sense")};
  }
  const bool slave = !master && slaves > 0;
  return {&ChooseByWeight(*list, slave, slave ? slaves : masters), nullptr};
}

}  // namespace ydb::detail
