// The watch over operations that a context may end: one task, on the
// steady clock, calls an operation's stop action when its context's
// deadline passes; a cancel reaches it through the context's own
// notification. No thread waits per operation.
//
//   ysql::Watch watch(ctx, [conn] { conn->Cancel(); });
//   ... run the operation ...
//   // destroying the watch ends it: stop never runs after that
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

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

  // Why an operation under the watch failed, if the context ended it: the
  // context's own error, or the deadline error once the watchdog stopped
  // the operation for a deadline that the context has not yet reported
  // (the watchdog's steady clock can run a little ahead of it).
  rt::error Ended(const rt::Context& ctx) const;

 private:
  std::uint64_t id_ = 0;
  rt::StopFunc stop_notify_;
  std::shared_ptr<std::atomic<bool>> fired_;
};

}  // namespace ysql
