/*
 * Keeps one process-wide time source that threads may swap while others read it; null selects
 * StdTime::Now.
 */
#include <atomic>

#include "os/ylog/clock.h"

namespace ylog::clock {
namespace {

constinit std::atomic<Source> source{nullptr};

}  // namespace

ytime::StdTime Now() {
  const Source s = source.load(std::memory_order_acquire);
  return s ? s() : ytime::StdTime::Now();
}

void Set(Source s) { source.store(s, std::memory_order_release); }

}  // namespace ylog::clock
