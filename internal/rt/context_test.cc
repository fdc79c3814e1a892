/*
 * Checks context chains against the real clock and real threads: value lookup, cancellation
 * passing down, deadlines, stoppable callbacks and span transport. Cancellation runs its hooks on
 * the calling thread, so errors can be asserted right after a cancel call. Deadlines and callbacks
 * finish on other tasks, so those tests wait or poll instead. Errors are compared by identity,
 * which works because each of the two causes is one shared object.
 */
#include "internal/rt/context.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "internal/rt/panic.h"
#include "internal/rt/typeof.h"
#include "internal/testutil/testutil.h"

namespace {

using namespace std::chrono_literals;

// Shares its underlying text type with keyB, so that "user" under either differs only in dynamic
// type.
struct keyA : rt::Named<std::string> {
  YX_NAMED_TYPE("keyA", "example.com/a");
};
struct keyB : rt::Named<std::string> {
  YX_NAMED_TYPE("keyB", "example.com/b");
};

TEST(Context, ValuesAreFoundByKeyTypeAndValue) {
  rt::Context ctx = rt::WithValue(rt::Background(), keyA("user"), 1);
  ctx = rt::WithValue(ctx, keyB("user"), 2);
  ctx = rt::WithValue(ctx, "user", 3);
  EXPECT_EQ(ctx.Value(keyA("user")), rt::Any(1));
  EXPECT_EQ(ctx.Value(keyB("user")), rt::Any(2));
  EXPECT_EQ(ctx.Value("user"), rt::Any(3));
  EXPECT_TRUE(ctx.Value(keyA("other")).IsNil());
  // No key here is a plain integer; the 1 stored above is a value, and lookup never matches on
  // values.
  EXPECT_TRUE(ctx.Value(1).IsNil());
  // The nearest node wins; the parent is unchanged.
  rt::Context child = rt::WithValue(ctx, keyA("user"), 9);
  EXPECT_EQ(child.Value(keyA("user")), rt::Any(9));
  EXPECT_EQ(ctx.Value(keyA("user")), rt::Any(1));
  EXPECT_TRUE(rt::Context().Value("user").IsNil());
}

TEST(Context, BadKeysPanic) {
  EXPECT_THROW(rt::WithValue(rt::Background(), rt::Any(), 1), rt::Panic);
  // A list type has no equality function, so WithValue throws before it builds a node.
  EXPECT_THROW(rt::WithValue(rt::Background(), rt::AnyList{1}, 1), rt::Panic);
}

TEST(Context, CancelReachesChildrenNotParents) {
  auto [parent, cancel_parent] = rt::WithCancel(rt::Background());
  // The value node in between has no state of its own but shares the parent's, so the child's hook
  // is registered directly on the parent.
  auto [child, cancel_child] = rt::WithCancel(rt::WithValue(parent, "k", "v"));
  auto [grandchild, cancel_grandchild] = rt::WithCancel(child);
  EXPECT_EQ(parent.Err(), nullptr);
  // A zero timeout turns Wait into a poll: it checks for an error and returns.
  EXPECT_FALSE(grandchild.Wait(0ns));

  cancel_child();
  EXPECT_EQ(child.Err(), rt::ErrCanceled());
  EXPECT_EQ(grandchild.Err(), rt::ErrCanceled());
  EXPECT_EQ(parent.Err(), nullptr);
  EXPECT_EQ(child.Value("k"), rt::Any("v"));

  cancel_parent();
  cancel_parent();
  EXPECT_EQ(parent.Err()->Error(), "context canceled");
  // Registering a hook on a cancelled state runs it at once, so this child is already done when
  // WithCancel returns.
  auto [late, cancel_late] = rt::WithCancel(parent);
  EXPECT_EQ(late.Err(), rt::ErrCanceled()) << "a child of a done context is done at once";
  EXPECT_EQ(rt::Background().Err(), nullptr);
}

TEST(Context, WaitWakesOnCancelFromAnotherThread) {
  auto [ctx, cancel] = rt::WithCancel(rt::Background());
  std::thread t([cancel = cancel] { cancel(); });
  // The cancel may land before or after this call. Wait checks the stored error under the lock
  // before sleeping, so an early cancel isn't missed.
  ctx.Wait();
  t.join();
  EXPECT_TRUE(ctx.Wait(0ns));
}

TEST(Context, DeadlineExceeded) {
  auto [ctx, cancel] = rt::WithTimeout(rt::Background(), 1ms);
  ASSERT_TRUE(ctx.ClockDeadline().has_value());
  // The hour is only a ceiling; the deadline timer ends the wait after about a millisecond.
  EXPECT_TRUE(ctx.Wait(1h));
  EXPECT_EQ(ctx.Err(), rt::ErrDeadlineExceeded());
  EXPECT_EQ(ctx.Err()->Error(), "context deadline exceeded");
  EXPECT_EQ(rt::Any(ctx.Err()).type()->name, "context.deadlineExceededError");
  cancel();
  EXPECT_EQ(ctx.Err(), rt::ErrDeadlineExceeded()) << "the first cause stays";

  // A deadline already past cancels the child during construction without using the timer task, so
  // no wait is needed.
  auto [past, cancel_past] = rt::WithDeadline(rt::Background(), std::chrono::system_clock::now() - 1s);
  EXPECT_EQ(past.Err(), rt::ErrDeadlineExceeded());
}

TEST(Context, EarlierParentDeadlineStays) {
  const auto soon = std::chrono::system_clock::now() + 1h;
  auto [parent, cancel_parent] = rt::WithDeadline(rt::Background(), soon);
  // The parent's deadline, 1h away, comes before 24h, so the child copies it and gets no timer
  // entry of its own. That is why the equality below is exact.
  auto [child, cancel_child] = rt::WithTimeout(parent, 24h);
  EXPECT_EQ(child.ClockDeadline(), soon);
  auto [sooner, cancel_sooner] = rt::WithTimeout(child, 1min);
  EXPECT_LT(*sooner.ClockDeadline(), soon);
  EXPECT_EQ(rt::WithValue(sooner, "k", 1).ClockDeadline(), sooner.ClockDeadline());
  EXPECT_FALSE(rt::Background().ClockDeadline().has_value());
  // Cancelling before the deadline reports cancellation.
  cancel_parent();
  // The parent's error is handed down through child to sooner, whose own one-minute timer has not
  // fired.
  EXPECT_EQ(sooner.Err(), rt::ErrCanceled());
}

TEST(Context, TimeoutsPastTheClockEndNeverExpire) {
  // With a clock counting 64-bit nanoseconds from 1970, now plus this timeout would overflow. The
  // timeout exceeds the room left, so the deadline becomes the clock's maximum.
  auto [ctx, cancel] = rt::WithTimeout(rt::Background(), std::chrono::nanoseconds::max());
  EXPECT_EQ(ctx.ClockDeadline(), std::chrono::system_clock::time_point::max());
  EXPECT_EQ(ctx.Err(), nullptr);
}

constexpr auto kGenerous = std::chrono::seconds(30);

// Counts the runs of the functions it makes; each function holds a token,
// so whether a registration still holds its function shows in the token.
struct Runs {
  std::shared_ptr<std::atomic<int>> count = std::make_shared<std::atomic<int>>(0);
  std::function<void()> Func() const {
    return [count = count] { ++*count; };
  }
  int Count() const { return *count; }
  // This object is one owner and each live copy of a made function adds another, so a count of 1
  // means they are all gone.
  bool Held() const { return count.use_count() > 1; }
};

TEST(AfterFunc, RunsOnceWhenTheContextIsDone) {
  // Each case makes a context and what ends it (null: its deadline does).
  struct Case {
    const char* name;
    std::function<std::pair<rt::Context, rt::CancelFunc>()> make;
  };
  const std::vector<Case> cases = {
      {"own cancel", [] { return rt::WithCancel(rt::Background()); }},
      {"parent's cancel",
       [] {
         auto [parent, cancel_parent] = rt::WithCancel(rt::Background());
         auto [child, cancel_child] = rt::WithCancel(rt::WithValue(parent, "k", 1));
         // The local parent handle dies here, but the child's node keeps the parent chain alive
         // and the returned function holds the parent's state.
         return std::pair(child, cancel_parent);
       }},
      {"deadline",
       [] {
         auto [timed, cancel_timed] = rt::WithTimeout(rt::Background(), 1ms);
         // The timer keeps only a weak reference, so the returned context must stay alive for the
         // deadline to cancel it.
         return std::pair(timed, rt::CancelFunc());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto [ctx, cancel] = c.make();
    Runs runs;
    rt::StopFunc stop = rt::AfterFunc(ctx, runs.Func());
    // The deadline case returns an empty function, and calling that would throw.
    if (cancel) {
      cancel();
      cancel();
    }
    EXPECT_TRUE(testutil::WaitFor([&] { return runs.Count() > 0; }, kGenerous));
    EXPECT_FALSE(stop()) << "the call has started";
    // The task may still hold its copy just after the count rises, hence another poll. Checking
    // the count after the release also rules out a late second run.
    EXPECT_TRUE(testutil::WaitFor([&] { return !runs.Held(); }, kGenerous)) << "the function is let go";
    EXPECT_EQ(runs.Count(), 1);
  }
}

TEST(AfterFunc, RunsAtOnceOnADoneContext) {
  auto [ctx, cancel] = rt::WithCancel(rt::Background());
  cancel();
  Runs runs;
  rt::StopFunc stop = rt::AfterFunc(ctx, runs.Func());
  EXPECT_TRUE(testutil::WaitFor([&] { return runs.Count() == 1; }, kGenerous));
  EXPECT_FALSE(stop());
}

TEST(AfterFunc, StopPreventsTheCall) {
  auto [ctx, cancel] = rt::WithCancel(rt::Background());
  Runs stopped, marker;
  rt::StopFunc stop = rt::AfterFunc(ctx, stopped.Func());
  EXPECT_TRUE(stop());
  // No poll is needed: stop erases the hook, and the function with it, before returning.
  EXPECT_FALSE(stopped.Held()) << "stopping releases the function";
  EXPECT_FALSE(stop()) << "only the first stop stops it";
  // The marker gives the test something to wait for. Hooks run in registration order, so a hook
  // left over from the first call would have been reached before the marker's.
  rt::StopFunc stop_marker = rt::AfterFunc(ctx, marker.Func());
  cancel();
  EXPECT_TRUE(testutil::WaitFor([&] { return marker.Count() == 1; }, kGenerous));
  EXPECT_EQ(stopped.Count(), 0);

  // A context that can never be done holds nothing and runs nothing.
  Runs never;
  // Without a cancellation state nothing is registered, and the function is destroyed when
  // AfterFunc returns. The first stop still reports true because nobody had taken the flag.
  rt::StopFunc stop_never = rt::AfterFunc(rt::WithValue(rt::Background(), "k", 1), never.Func());
  EXPECT_FALSE(never.Held());
  EXPECT_TRUE(stop_never());
  EXPECT_FALSE(stop_never());
}

TEST(AfterFunc, StopRacingCancelDecidesOnce) {
  constexpr int kRounds = 200;
  Runs runs;
  int not_stopped = 0;
  for (int i = 0; i < kRounds; ++i) {
    auto [ctx, cancel] = rt::WithCancel(rt::Background());
    rt::StopFunc stop = rt::AfterFunc(ctx, runs.Func());
    std::thread canceller([cancel = cancel] { cancel(); });
    // False means the cancel hook took the flag first and started the call. If stop wins while the
    // hook is already being run, the hook sees the flag and starts nothing.
    if (!stop()) ++not_stopped;
    canceller.join();
  }
  // Every call that was not stopped runs, and no stopped one does.
  EXPECT_TRUE(testutil::WaitFor([&] { return runs.Count() == not_stopped; }, kGenerous));
  EXPECT_TRUE(testutil::WaitFor([&] { return !runs.Held(); }, kGenerous));
  // Repeated once no function is held, so a stray late run would show.
  EXPECT_EQ(runs.Count(), not_stopped);
}

TEST(Context, SpanTravelsWithTheContext) {
  EXPECT_FALSE(rt::SpanFromContext(rt::Background()).has_value());
  rt::SpanContext span;
  // Marking the first byte of one id and the last byte of the other exposes reversed or truncated
  // copies.
  span.trace_id[0] = 0xab;
  span.span_id[7] = 0x01;
  // The span sits below a cancel node and a value node, so the lookup must walk past both.
  auto [cancellable, cancel] = rt::WithCancel(rt::ContextWithSpan(rt::Background(), span));
  auto got = rt::SpanFromContext(rt::WithValue(cancellable, "k", 1));
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->trace_id, span.trace_id);
  EXPECT_EQ(got->span_id, span.span_id);
}

}  // namespace
