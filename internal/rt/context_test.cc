#include "internal/rt/context.h"

#include <gtest/gtest.h>

#include <thread>

#include "internal/rt/panic.h"
#include "internal/rt/typeof.h"

namespace {

using namespace std::chrono_literals;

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
  EXPECT_TRUE(ctx.Value(1).IsNil());
  // The nearest node wins; the parent is unchanged.
  rt::Context child = rt::WithValue(ctx, keyA("user"), 9);
  EXPECT_EQ(child.Value(keyA("user")), rt::Any(9));
  EXPECT_EQ(ctx.Value(keyA("user")), rt::Any(1));
  EXPECT_TRUE(rt::Context().Value("user").IsNil());
}

TEST(Context, BadKeysPanic) {
  EXPECT_THROW(rt::WithValue(rt::Background(), rt::Any(), 1), rt::Panic);
  EXPECT_THROW(rt::WithValue(rt::Background(), rt::AnyList{1}, 1), rt::Panic);
}

TEST(Context, CancelReachesChildrenNotParents) {
  auto [parent, cancel_parent] = rt::WithCancel(rt::Background());
  auto [child, cancel_child] = rt::WithCancel(rt::WithValue(parent, "k", "v"));
  auto [grandchild, cancel_grandchild] = rt::WithCancel(child);
  EXPECT_EQ(parent.Err(), nullptr);
  EXPECT_FALSE(grandchild.Wait(0ns));

  cancel_child();
  EXPECT_EQ(child.Err(), rt::ErrCanceled());
  EXPECT_EQ(grandchild.Err(), rt::ErrCanceled());
  EXPECT_EQ(parent.Err(), nullptr);
  EXPECT_EQ(child.Value("k"), rt::Any("v"));

  cancel_parent();
  cancel_parent();
  EXPECT_EQ(parent.Err()->Error(), "context canceled");
  auto [late, cancel_late] = rt::WithCancel(parent);
  EXPECT_EQ(late.Err(), rt::ErrCanceled()) << "a child of a done context is done at once";
  EXPECT_EQ(rt::Background().Err(), nullptr);
}

TEST(Context, WaitWakesOnCancelFromAnotherThread) {
  auto [ctx, cancel] = rt::WithCancel(rt::Background());
  std::thread t([cancel = cancel] { cancel(); });
  ctx.Wait();
  t.join();
  EXPECT_TRUE(ctx.Wait(0ns));
}

TEST(Context, DeadlineExceeded) {
  auto [ctx, cancel] = rt::WithTimeout(rt::Background(), 1ms);
  ASSERT_TRUE(ctx.Deadline().has_value());
  EXPECT_TRUE(ctx.Wait(1h));
  EXPECT_EQ(ctx.Err(), rt::ErrDeadlineExceeded());
  EXPECT_EQ(ctx.Err()->Error(), "context deadline exceeded");
  EXPECT_EQ(rt::Any(ctx.Err()).type()->name, "context.deadlineExceededError");
  cancel();
  EXPECT_EQ(ctx.Err(), rt::ErrDeadlineExceeded()) << "the first cause stays";

  auto [past, cancel_past] = rt::WithDeadline(rt::Background(), std::chrono::system_clock::now() - 1s);
  EXPECT_EQ(past.Err(), rt::ErrDeadlineExceeded());
}

TEST(Context, EarlierParentDeadlineStays) {
  const auto soon = std::chrono::system_clock::now() + 1h;
  auto [parent, cancel_parent] = rt::WithDeadline(rt::Background(), soon);
  auto [child, cancel_child] = rt::WithTimeout(parent, 24h);
  EXPECT_EQ(child.Deadline(), soon);
  auto [sooner, cancel_sooner] = rt::WithTimeout(child, 1min);
  EXPECT_LT(*sooner.Deadline(), soon);
  EXPECT_EQ(rt::WithValue(sooner, "k", 1).Deadline(), sooner.Deadline());
  EXPECT_FALSE(rt::Background().Deadline().has_value());
  // Cancelling before the deadline reports cancellation.
  cancel_parent();
  EXPECT_EQ(sooner.Err(), rt::ErrCanceled());
}

TEST(Context, SpanTravelsWithTheContext) {
  EXPECT_FALSE(rt::SpanFromContext(rt::Background()).has_value());
  rt::SpanContext span;
  span.trace_id[0] = 0xab;
  span.span_id[7] = 0x01;
  auto [cancellable, cancel] = rt::WithCancel(rt::ContextWithSpan(rt::Background(), span));
  auto got = rt::SpanFromContext(rt::WithValue(cancellable, "k", 1));
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->trace_id, span.trace_id);
  EXPECT_EQ(got->span_id, span.span_id);
}

}  // namespace
