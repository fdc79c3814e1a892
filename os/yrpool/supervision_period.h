// How often a pool's supervision job runs: drawn once per pool.
#pragma once

#include "os/ytime/std_time.h"

namespace yrpool::detail {

// One of 500, 600, ..., 1500 milliseconds, at random.
ytime::Duration SupervisionPeriod();

}  // namespace yrpool::detail
