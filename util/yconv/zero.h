// Go's zero-value test of a reflected value, with time values (records
// without fields here) asked through their IsZero hook.
#pragma once

#include "internal/rt/value.h"

namespace yconv::detail {

bool IsZero(const rt::Value& v);

}  // namespace yconv::detail
