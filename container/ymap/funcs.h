// The callbacks of the maps and of the B-tree (container/ytree).
//
//   ymap::Factory open = [] { return rt::Any(Open()); };
//   registry.GetOrSetFuncLock("db", open);
//   m.Iterator([](const rt::Any& key, const rt::Any& value) { return true; });
#pragma once

#include "internal/rt/any.h"
#include "internal/rt/func.h"

namespace ymap {

// A value made on demand by the get-or-set family; a value of exactly this
// type given to that family is called rather than stored.
using Factory = rt::Func<rt::Any()>;

// A walk's callback, given each key and value; false ends the walk.
using WalkFunc = rt::Func<bool(const rt::Any& key, const rt::Any& value)>;

}  // namespace ymap
