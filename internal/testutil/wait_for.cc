/*
 * Polls a condition against a deadline on the steady clock, which changes to the system time do
 * not move.
 */
#include <chrono>
#include <thread>

#include "internal/testutil/testutil.h"

namespace testutil {

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  // The condition is asked before the clock, so it is tried at least once even with a limit of
  // zero.
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace testutil
