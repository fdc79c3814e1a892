// The Vars the cache hands out are made from a small per-task store of
// freed blocks: most are dropped soon after a read, and this spares the
// general allocator a round trip for each.
#pragma once

#include "container/yvar/yvar.h"
#include "internal/rt/any.h"
#include "internal/rt/ptr.h"

namespace ycache::detail {

// A new unsafe Var holding value.
rt::Ptr<yvar::Var> NewVar(const rt::Any& value);

}  // namespace ycache::detail
