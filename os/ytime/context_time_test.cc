/*
 * Puts deadlines and timeouts into rt::Context as StdTime and Duration, then reads them back
 * through Deadline(), Err() and Wait(). One test uses instants that the system clock can hold. The
 * other turns to the edges, where a deadline out of range must stop at the clock's limit and a
 * negative timeout must expire at once.
 */
#include <gtest/gtest.h>

#include <limits>

#include "internal/rt/context.h"
#include "os/ytime/std_time.h"

namespace {

TEST(ContextTime, DeadlinesInGoTypes) {
  const ytime::StdTime at = ytime::StdTime::Date(2030, 5, 6, 7, 8, 9, 123456789, ytime::UTCLocation());
  auto [ctx, cancel] = rt::WithDeadline(rt::Background(), at);
  ASSERT_TRUE(ctx.Deadline().has_value());
  // Equality down to the last nanosecond needs a system_clock that ticks in nanoseconds, because
  // ClockPoint casts to the clock's own unit.
  EXPECT_TRUE(ctx.Deadline()->Equal(at)) << ctx.Deadline()->String();
  EXPECT_EQ(ctx.Err(), nullptr);
  EXPECT_FALSE(ctx.Wait(ytime::Duration(0)));
  EXPECT_FALSE(rt::Background().Deadline().has_value());

  // A timeout starts from now; a later parent deadline gives way.
  const ytime::StdTime before = ytime::StdTime::Now();
  auto [sooner, cancel_sooner] = rt::WithTimeout(ctx, ytime::Duration(ytime::Hour));
  const ytime::StdTime after = ytime::StdTime::Now();
  ASSERT_TRUE(sooner.Deadline().has_value());
  EXPECT_FALSE(sooner.Deadline()->Before(before.Add(ytime::Hour)));
  EXPECT_FALSE(sooner.Deadline()->After(after.Add(ytime::Hour)));
}

TEST(ContextTime, InstantsBeyondTheClockSaturate) {
  // The zero time (year 1) has passed long ago; year 9999 is past the end
  // of the clock and never comes.
  auto [past, cancel_past] = rt::WithDeadline(rt::Background(), ytime::StdTime());
  EXPECT_EQ(past.Err(), rt::ErrDeadlineExceeded());
  auto [far, cancel_far] =
      rt::WithDeadline(rt::Background(), ytime::StdTime::Date(9999, 1, 1, 0, 0, 0, 0, ytime::UTCLocation()));
  EXPECT_EQ(far.Err(), nullptr);
  EXPECT_EQ(far.ClockDeadline(), std::chrono::system_clock::time_point::max());
  auto [longest, cancel_longest] =
      rt::WithTimeout(rt::Background(), ytime::Duration(std::numeric_limits<std::int64_t>::max()));
  // Now plus the largest Duration lies beyond the clock's last instant; a sum that wrapped would
  // land in the past and set Err at once.
  EXPECT_EQ(longest.Err(), nullptr);
  auto [expired, cancel_expired] = rt::WithTimeout(rt::Background(), ytime::Duration(-ytime::Second));
  EXPECT_EQ(expired.Err(), rt::ErrDeadlineExceeded());
  EXPECT_TRUE(expired.Wait(ytime::Duration(0)));
}

}  // namespace
