// Text or []byte holding one JSON value, which several conversions decode.
#pragma once

#include "internal/rt/any.h"

namespace yconv::detail {

// The data of a text or []byte that is one well-formed JSON value (white
// space around it allowed), else nil.
rt::Bytes JSONData(const rt::Any& v);

}  // namespace yconv::detail
