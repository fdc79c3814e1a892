// The forms of rt::Context in Go's time types. The context keeps its
// deadline on the system clock, whose range (nanoseconds since 1970 in 64
// bits: the years 1677 to 2262) is narrower than StdTime's; instants beyond
// it become the clock's first or last instant.
#include <chrono>
#include <limits>

#include "internal/rt/context.h"
#include "os/ytime/std_time.h"

namespace rt {
namespace {

using Clock = std::chrono::system_clock;

Clock::time_point ClockPoint(const ytime::StdTime& t) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  const std::int64_t sec = t.Unix();
  if (sec > kMax / ytime::Second - 1) return Clock::time_point::max();
  if (sec < kMin / ytime::Second + 1) return Clock::time_point::min();
  const std::chrono::nanoseconds since_epoch(sec * ytime::Second + t.Nanosecond());
  return Clock::time_point(std::chrono::duration_cast<Clock::duration>(since_epoch));
}

ytime::StdTime StdTimeOf(Clock::time_point t) {
  return ytime::Unix(0, std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count());
}

}  // namespace

std::optional<ytime::StdTime> Context::Deadline() const {
  const std::optional<Clock::time_point> at = ClockDeadline();
  if (!at) return std::nullopt;
  return StdTimeOf(*at);
}

bool Context::Wait(ytime::Duration timeout) const { return Wait(std::chrono::nanoseconds(timeout.v)); }

std::pair<Context, CancelFunc> WithDeadline(const Context& parent, const ytime::StdTime& deadline) {
  return WithDeadline(parent, ClockPoint(deadline));
}

std::pair<Context, CancelFunc> WithTimeout(const Context& parent, ytime::Duration timeout) {
  return WithTimeout(parent, std::chrono::nanoseconds(timeout.v));
}

}  // namespace rt
