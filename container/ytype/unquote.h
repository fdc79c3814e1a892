// The text of a JSON token with every '"' at both ends removed.
#pragma once

#include <string>

#include "internal/rt/slice.h"

namespace ytype::detail {

std::string TrimQuotes(const rt::Bytes& data);

}  // namespace ytype::detail
