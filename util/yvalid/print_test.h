// Lists of texts printed as Go quotes them when an expectation fails.
#pragma once

#include <ostream>

#include "internal/rt/format.h"
#include "internal/rt/slice.h"

namespace rt {
inline void PrintTo(const Strings& s, std::ostream* os) { *os << rt::Sprintf("%q", s); }
}  // namespace rt
