// What the instance builders of yins share.
#pragma once

#include "internal/rt/error.h"
#include "internal/rt/panic.h"

namespace yins::detail {

// Builds abort by raising their error.
inline void Raise(const rt::error& err) {
  if (err) rt::Throw(rt::Any(err));
}

}  // namespace yins::detail
