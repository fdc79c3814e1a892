// Where the host's signals come from, and where they go: the source catches
// a signal while it has receivers and hands each one it catches to
// DeliverSignal.
#pragma once

#include "internal/platform/platform.h"

#include <cstddef>

namespace platform::detail {

inline constexpr std::size_t kSignalKinds = static_cast<std::size_t>(Signal::Terminate) + 1;

#ifndef _WIN32
// The POSIX number of sig.
int SignalNumber(Signal sig);
#endif

// Starts catching sig (its default effect is suspended) or gives it back
// its earlier disposition. Called under the receivers' lock, once each time
// sig gains its first receiver or loses its last one.
void StartCatching(Signal sig);
void StopCatching(Signal sig);

// Queues sig for every receiver subscribed to it; whether there was one.
bool DeliverSignal(Signal sig);

}  // namespace platform::detail
