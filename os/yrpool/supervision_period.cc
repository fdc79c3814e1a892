/*
 * Draws a new random period of 0.5 to 1.5 seconds per call.
 */
#include "os/yrpool/supervision_period.h"

#include "util/yrand/yrand.h"

namespace yrpool::detail {

ytime::Duration SupervisionPeriod() { return yrand::D(500 * ytime::Millisecond, 1500 * ytime::Millisecond); }

}  // namespace yrpool::detail
