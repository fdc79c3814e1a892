#include "os/yrpool/supervision_period.h"

#include <random>

namespace yrpool::detail {

std::chrono::milliseconds SupervisionPeriod() {
  std::random_device source;
  std::uniform_int_distribution<int> steps(0, 10);
  return std::chrono::milliseconds(500) + steps(source) * std::chrono::milliseconds(100);
}

}  // namespace yrpool::detail
