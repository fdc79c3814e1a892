// Package state shared by the files of ydb: made on first use, never
// destroyed.
#pragma once

#include <shared_mutex>
#include <string>

#include "container/ymap/ymap.h"
#include "database/ydb/config.h"
#include "internal/rt/ptr.h"

namespace ycache {
class Cache;
}
namespace ydb {
class DB;
}

namespace ydb::detail {

// A stored node with the key of its pool, computed once.
struct StoredNode {
  ConfigNode node;
  std::string key;
};

struct Registry {
  std::shared_mutex mu;
  rt::Map<std::string, rt::Slice<StoredNode>> groups = rt::Map<std::string, rt::Slice<StoredNode>>::Make();
};

Registry& Configs();
// Group name to its shared object.
ymap::StrAnyMap& Instances();
// Whether the option yx.ydb.dryrun is on; read once.
bool AllDryRun();

// A node of the group chosen by role and weight, valid while the caller
// holds the registry's lock.
rt::Result<const StoredNode*> ChooseNodeLocked(std::string_view group, bool master);

// NewByGroup, with a new select cache or the given one.
rt::Result<rt::Ptr<DB>> NewByGroup(std::string_view group, const rt::Ptr<ycache::Cache>& cache);

}  // namespace ydb::detail
