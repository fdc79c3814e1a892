/*
 * Checks tasks from the outside: many run at once, an idle thread is taken again, a signal is
 * recovered inside its task, and other exceptions end the process. Since that last behaviour would
 * kill the test runner, the final test runs Go.Child in a child process once per case and judges
 * its exit status and output. The case name travels in YX_TASK_THROWS, so the strings compared in
 * the child and those in the case table must stay the same.
 */
#include "internal/rt/task.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "internal/rt/env.h"
#include "internal/rt/panic.h"
#include "internal/testutil/testutil.h"

namespace {

using namespace std::chrono_literals;

TEST(Go, TasksRunTogetherWhileOthersBlock) {
  // With fewer threads than tasks this would fail: the tasks that got a thread would hold it while
  // waiting for the rest, and started would stop short of 64.
  constexpr int kTasks = 64;
  std::mutex mu;
  std::condition_variable cv;
  int started = 0;
  int saw_all = 0;
  for (int i = 0; i < kTasks; ++i) {
    rt::Go([&] {
      std::unique_lock lock(mu);
      ++started;
      cv.notify_all();
      // Each task blocks until every other one has started too.
      if (cv.wait_for(lock, 60s, [&] { return started == kTasks; })) ++saw_all;
      // Wakes the test's own wait below, which shares cv with the tasks but waits for saw_all.
      cv.notify_all();
    });
  }
  std::unique_lock lock(mu);
  EXPECT_TRUE(cv.wait_for(lock, 120s, [&] { return saw_all == kTasks; })) << started << " tasks started";
}

TEST(Go, AnIdleThreadIsReused) {
  // Tasks of earlier tests may still be on their way to idling.
  ASSERT_TRUE(testutil::WaitFor([] { return rt::CountTaskThreads().idle == rt::CountTaskThreads().total; }));
  const rt::TaskThreads before = rt::CountTaskThreads();
  std::promise<std::thread::id> first;
  rt::Go([&] { first.set_value(std::this_thread::get_id()); });
  const std::thread::id first_id = first.get_future().get();
  ASSERT_TRUE(testutil::WaitFor([&] { return rt::CountTaskThreads().idle == before.idle + 1; }));
  const rt::TaskThreads idle = rt::CountTaskThreads();

  std::promise<std::thread::id> second;
  // Go takes the thread that went idle last, so the ids match and total does not grow.
  rt::Go([&] { second.set_value(std::this_thread::get_id()); });
  EXPECT_EQ(second.get_future().get(), first_id);
  EXPECT_EQ(rt::CountTaskThreads().total, idle.total);
}

struct ExitSignal {
  int code;
};

TEST(GoCatching, RecoversItsSignalInTheTask) {
  std::promise<int> recovered;
  rt::GoCatching<ExitSignal>([] { throw ExitSignal{7}; }, [&](const ExitSignal& s) { recovered.set_value(s.code); });
  // Blocks until the handler has run on the task's thread, which keeps the promise it refers to
  // alive.
  EXPECT_EQ(recovered.get_future().get(), 7);
}

TEST(Go, Child) {
  if (!testutil::InChild("Go.Child")) GTEST_SKIP() << "runs as a child of Go.UnrecoveredExceptionsEndTheProcess";
  const std::string what = rt::Getenv("YX_TASK_THROWS");
  if (what == "panic") {
    rt::Go([] { rt::Throw(rt::Any(std::string("boom"))); });
  } else if (what == "exception") {
    rt::Go([] { throw std::runtime_error("bad state"); });
  } else if (what == "other type") {
    // An int has no what(), so the report falls back to the demangled type name.
    rt::Go([] { throw 42; });
  } else if (what == "past a signal catch") {
    rt::GoCatching<ExitSignal>([] { rt::Throw(rt::Any(std::string("not a signal"))); }, [](const ExitSignal&) {});
  }
  // The exception ends the process long before this.
  std::this_thread::sleep_for(60s);
  printf("survived\n");
}

TEST(Go, UnrecoveredExceptionsEndTheProcess) {
  struct Case {
    std::string throws, text;
  };
  const Case cases[] = {
      {"panic", "panic: boom\n"},
      {"exception", "panic: bad state\n"},
      {"other type", "panic: exception of type int\n"},
      {"past a signal catch", "panic: not a signal\n"},
  };
  for (const Case& c : cases) {
    const testutil::ChildRun run = testutil::RunThisTestInChild("Go.Child", {"YX_TASK_THROWS=" + c.throws});
    EXPECT_EQ(run.status, 2) << c.throws << "\n" << run.output;
    EXPECT_NE(run.output.find(c.text), std::string::npos) << run.output;
    // The stack is the thrower's: the throwing lambda is in this file.
    EXPECT_NE(run.output.find("task_test.cc:"), std::string::npos) << run.output;
  }
}

}  // namespace
