// How often a pool's supervision job runs: drawn once per pool.
#pragma once

#include <chrono>

namespace yrpool::detail {

// One of 500, 600, ..., 1500 milliseconds, at random.
std::chrono::milliseconds SupervisionPeriod();

}  // namespace yrpool::detail
