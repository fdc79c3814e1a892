// Deep copy of any value, honouring the DeepCopy hook
// (rt::Any DeepCopy() const) of the value's type.
//
//   rt::AnyMap src{{"list", rt::AnyList{1, 2}}};
//   rt::Any copy = deepcopy::Copy(src);   // changing copy's list leaves src's alone
#pragma once

#include "internal/rt/any.h"

namespace deepcopy {

// An independent copy of the value: pointers, lists and maps are copied
// through, records field by field (unexported fields stay zero), and a value
// whose type has a DeepCopy hook gives what the hook returns. A map, list or
// pointer reached again while it is being copied (a value that contains
// itself) gives the copy in progress, so the copy has the source's shape.
rt::Any Copy(const rt::Any& src);

}  // namespace deepcopy
