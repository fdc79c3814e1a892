// The XML reader's map itself, for callers that take the map without going
// through JSON text.
#pragma once

#include "internal/rt/any.h"
#include "internal/rt/error.h"
#include "internal/rt/slice.h"

namespace yxml::detail {

// The map ToJson writes as JSON.
rt::Result<rt::AnyMap> Decode(const rt::Bytes& data);

}  // namespace yxml::detail
