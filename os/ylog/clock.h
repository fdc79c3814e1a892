// The present time as the logger sees it: the time of each entry and of
// each rotation. Tests that need exact times set a clock of their own.
//
//   ylog::clock::Set([] { return fixed; });
//   ylog::clock::Set(nullptr);   // the system clock again
#pragma once

#include "os/ytime/std_time.h"

namespace ylog::clock {

using Source = ytime::StdTime (*)();

// The local time from the clock in use.
ytime::StdTime Now();
// Uses source from now on; null is the system clock.
void Set(Source source);

}  // namespace ylog::clock
