#include "container/yqueue/yqueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "internal/rt/method.h"
#include "internal/rt/task.h"
#include "internal/testutil/testutil.h"

namespace {

using namespace std::chrono_literals;

// More than the output channel of an unbounded queue holds, so its moving
// task waits for room with values still in its list.
constexpr std::int64_t kMany = 25000;

struct Kind {
  const char* name;
  rt::Int limit;
};
const Kind kKinds[] = {{"bounded", 5}, {"unbounded", 0}};

void PushRange(const yqueue::Queue& q, std::int64_t from, std::int64_t to) {
  for (std::int64_t i = from; i < to; ++i) q.Push(rt::Int(i));
}

// Pops the values [from, to) in order, then expects nil.
void ExpectDrained(const yqueue::Queue& q, std::int64_t from, std::int64_t to) {
  for (std::int64_t i = from; i < to; ++i) {
    const rt::Any v = q.Pop();
    ASSERT_EQ(v, rt::Any(rt::Int(i)));
  }
  EXPECT_TRUE(q.Pop().IsNil());
  EXPECT_TRUE(q.Pop().IsNil()) << "a closed, empty queue answers at once every time";
}

TEST(Queue, UnboundedUnlessLimitIsPositive) {
  for (const rt::Int limit : {rt::Int(0), rt::Int(-3)}) {
    const yqueue::Queue q = yqueue::New(limit);
    PushRange(q, 0, kMany);  // never waits
    EXPECT_EQ(q.Len(), kMany);
    q.Close();
    ExpectDrained(q, 0, kMany);
    EXPECT_EQ(q.Size(), 0);
  }
  const yqueue::Queue q = yqueue::New();
  PushRange(q, 0, 3);
  EXPECT_EQ(q.Pop(), rt::Any(rt::Int(0)));
  EXPECT_EQ(q.Len(), 2);
}

// Code that holds a queue only as an Any works it through the method table;
// the zero record has no queue.
TEST(Queue, MethodsAreInTheMethodTable) {
  for (const Kind& k : kKinds) {
    SCOPED_TRACE(k.name);
    const rt::Any held(yqueue::New(k.limit));
    const rt::Type* t = held.type();
    t->MethodByName("Push")->Call(held.data(), {rt::Any("x")});
    EXPECT_EQ(t->MethodByName("Len")->Call(held.data(), {})[0], rt::Any(std::int64_t(1)));
    EXPECT_EQ(t->MethodByName("Pop")->Call(held.data(), {})[0], rt::Any("x"));
    t->MethodByName("Close")->Call(held.data(), {});
  }
  EXPECT_EQ(testutil::PanicText([] { (void)yqueue::Queue().Len(); }),
            "runtime error: invalid memory address or nil pointer dereference");
}

TEST(Queue, BoundedPushWaitsForRoom) {
  const yqueue::Queue q = yqueue::New(5);
  PushRange(q, 1, 6);
  EXPECT_EQ(q.Len(), 5);
  std::atomic<bool> pushed{false};
  std::thread sixth([&] {
    q.Push(rt::Int(6));
    pushed = true;
  });
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(pushed) << "the sixth push waits while five are held";
  EXPECT_EQ(q.Pop(), rt::Any(rt::Int(1)));
  sixth.join();
  EXPECT_EQ(q.Len(), 5);
  q.Close();
  ExpectDrained(q, 2, 7);
}

TEST(Queue, PopWaitsForPush) {
  for (const Kind& k : kKinds) {
    SCOPED_TRACE(k.name);
    const yqueue::Queue q = yqueue::New(k.limit);
    std::optional<rt::Any> got;
    std::thread consumer([&] { got = q.Pop(); });
    std::this_thread::sleep_for(20ms);
    q.Push("late");
    consumer.join();
    EXPECT_EQ(got, rt::Any("late"));
  }
}

TEST(Queue, CloseWakesWaitingPop) {
  for (const Kind& k : kKinds) {
    SCOPED_TRACE(k.name);
    const yqueue::Queue q = yqueue::New(k.limit);
    std::optional<rt::Any> got;
    std::thread consumer([&] { got = q.Pop(); });
    std::this_thread::sleep_for(20ms);
    q.Close();
    q.Close();
    consumer.join();
    ASSERT_TRUE(got.has_value());
    EXPECT_TRUE(got->IsNil());
  }
}

// Close keeps every value already pushed: wherever a value is (the list
// of an unbounded queue, on its way, in the output channel), Pop still
// hands it out in order.
TEST(Queue, CloseKeepsHeldValues) {
  struct Case {
    const char* name;
    rt::Int limit;
    std::int64_t values;
  };
  const Case cases[] = {
      {"bounded", 5, 3},
      {"unbounded, all in the output channel", 0, 15},
      {"unbounded, output channel full", 0, kMany},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const yqueue::Queue q = yqueue::New(c.limit);
    PushRange(q, 0, c.values);
    // Time for the moving task to move what fits into the output channel.
    std::this_thread::sleep_for(20ms);
    q.Close();
    EXPECT_EQ(q.Len(), c.values);
    ExpectDrained(q, 0, c.values);
  }
}

TEST(Queue, PushAfterCloseIsDropped) {
  for (const Kind& k : kKinds) {
    SCOPED_TRACE(k.name);
    const yqueue::Queue q = yqueue::New(k.limit);
    q.Push(rt::Int(1));
    q.Close();
    q.Push(rt::Int(2));
    EXPECT_EQ(q.Len(), 1);
    ExpectDrained(q, 1, 2);
    q.Push(rt::Int(3));
    EXPECT_EQ(q.Len(), 0);
    EXPECT_TRUE(q.Pop().IsNil());
  }
}

TEST(Queue, CloseReleasesWaitingPush) {
  const yqueue::Queue q = yqueue::New(1);
  q.Push(rt::Int(1));
  std::thread second([&] { q.Push(rt::Int(2)); });
  std::this_thread::sleep_for(20ms);
  q.Close();
  second.join();
  ExpectDrained(q, 1, 2);
}

TEST(Queue, DroppedPushIsReported) {
  if (testutil::InChild("Queue.DroppedPushIsReported")) {
    for (const Kind& k : kKinds) {
      const yqueue::Queue q = yqueue::New(k.limit);
      q.Close();
      q.Push(std::string(k.name) + " value");
    }
    return;
  }
  const testutil::ChildRun run = testutil::RunThisTestInChild("Queue.DroppedPushIsReported", {"YX_DEBUG=1"});
  EXPECT_EQ(run.status, 0) << run.output;
  for (const Kind& k : kKinds) {
    EXPECT_NE(run.output.find(std::string("value pushed to a closed queue is dropped: ") + k.name + " value"),
              std::string::npos)
        << run.output;
  }
}

TEST(Queue, NilValues) {
  for (const Kind& k : kKinds) {
    SCOPED_TRACE(k.name);
    const yqueue::Queue q = yqueue::New(k.limit);
    q.Push(nullptr);
    q.Push(rt::Int(1));
    EXPECT_EQ(q.Len(), 2);
    EXPECT_TRUE(q.Pop().IsNil());
    EXPECT_EQ(q.Pop(), rt::Any(rt::Int(1)));
    EXPECT_EQ(q.Len(), 0);
  }
}

// Several producers and consumers: every value comes out once, and each
// producer's values in the order it pushed them.
TEST(Queue, ManyProducersAndConsumers) {
  constexpr int kProducers = 4;
  constexpr int kConsumers = 4;
  constexpr std::int64_t kEach = 10000;
  for (const Kind& k : kKinds) {
    SCOPED_TRACE(k.name);
    const yqueue::Queue q = yqueue::New(k.limit);
    std::vector<std::vector<std::int64_t>> got(kConsumers);
    std::vector<std::thread> threads;
    for (int c = 0; c < kConsumers; ++c) {
      threads.emplace_back([&, c] {
        for (rt::Any v = q.Pop(); !v.IsNil(); v = q.Pop()) got[c].push_back(v.Get<rt::Int>());
      });
    }
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
      producers.emplace_back([&, p] { PushRange(q, p * kEach, (p + 1) * kEach); });
    }
    for (std::thread& t : producers) t.join();
    q.Close();
    for (std::thread& t : threads) t.join();

    std::vector<int> seen(kProducers * kEach, 0);
    for (const std::vector<std::int64_t>& values : got) {
      std::vector<std::int64_t> last(kProducers, -1);
      for (const std::int64_t v : values) {
        ++seen[v];
        EXPECT_GT(v, last[v / kEach]) << "out of order";
        last[v / kEach] = v;
      }
    }
    for (std::int64_t v = 0; v < kProducers * kEach; ++v) ASSERT_EQ(seen[v], 1) << v;
  }
}

// Busy task threads: those not idle.
std::int64_t BusyTaskThreads() {
  const rt::TaskThreads t = rt::CountTaskThreads();
  return t.total - t.idle;
}

// The moving task ends on its own thread, so a busy machine may take a while
// to show it; the waits allow for that.
bool WaitForBusyTaskThreads(std::int64_t want) {
  return testutil::WaitFor([&] { return BusyTaskThreads() == want; }, 60s);
}

// The moving task ends after Close once the values are taken, and when the
// last handle goes even while it waits for room in a full output channel.
TEST(Queue, MovingTaskEnds) {
  const std::int64_t before = BusyTaskThreads();
  {
    const yqueue::Queue q = yqueue::New();
    PushRange(q, 0, kMany);
    q.Close();
    ExpectDrained(q, 0, kMany);
    EXPECT_TRUE(WaitForBusyTaskThreads(before));
  }
  {
    const yqueue::Queue q = yqueue::New();
    PushRange(q, 0, kMany);
    ASSERT_TRUE(WaitForBusyTaskThreads(before + 1));
  }
  EXPECT_TRUE(WaitForBusyTaskThreads(before));
}

}  // namespace
