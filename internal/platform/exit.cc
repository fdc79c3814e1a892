// Ending the process as Go's os.Exit does: what was registered runs, then
// the process ends at once. Static destructors and atexit handlers do not
// run, since other tasks may still be using those objects.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <thread>
#include <vector>

#include "internal/platform/platform.h"

namespace platform {
namespace {

struct ExitState {
  std::mutex mu;
  std::vector<std::function<void()>> functions;
  bool exiting = false;
  std::thread::id exiting_thread;

  static ExitState& Get() {
    static ExitState* state = new ExitState();  // never destroyed
    return *state;
  }
};

}  // namespace

void OnExit(std::function<void()> f) {
  ExitState& state = ExitState::Get();
  std::lock_guard lock(state.mu);
  state.functions.push_back(std::move(f));
}

void Exit(rt::Int status) {
  ExitState& state = ExitState::Get();
  const int code = static_cast<int>(status);
  std::vector<std::function<void()>> functions;
  bool first = false;
  {
    std::lock_guard lock(state.mu);
    // A registered function that exits ends the process at once.
    if (state.exiting && state.exiting_thread == std::this_thread::get_id()) std::_Exit(code);
    if (!state.exiting) {
      first = state.exiting = true;
      state.exiting_thread = std::this_thread::get_id();
      functions.swap(state.functions);
    }
  }
  if (!first) {
    // Another task is ending the process.
    for (;;) std::this_thread::sleep_for(std::chrono::hours(24));
  }
  for (auto f = functions.rbegin(); f != functions.rend(); ++f) (*f)();
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  std::_Exit(code);
}

}  // namespace platform
