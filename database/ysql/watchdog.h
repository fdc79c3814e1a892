// The watch over operations that a context may end: one task, on the
// steady clock, calls an operation's stop action when its context's
// deadline passes; a cancel reaches it through the context's own
// notification. No thread waits per operation.
//
//   ysql::Watch watch(ctx, [conn] { conn->Cancel(); });
//   ... run the operation ...
//   // destroying the watch ends it: stop never runs after that
#pragma once

#include <cstdint>
#include <functional>

#include "internal/rt/context.h"

namespace ysql {

class Watch {
 public:
  Watch() = default;
  // stop runs at most once, while the watch lives, and must be quick: it
  // runs under the watchdog's lock (so that no stop comes after the watch
  // ends) and must not end a watch itself.
  Watch(const rt::Context& ctx, std::function<void()> stop);
  Watch(Watch&& other) noexcept;
  Watch& operator=(Watch&& other) noexcept;
  Watch(const Watch&) = delete;
  Watch& operator=(const Watch&) = delete;
  ~Watch() { End(); }

  // Ends the watch now.
  void End();

 private:
  std::uint64_t id_ = 0;
  rt::StopFunc stop_notify_;
};

}  // namespace ysql
