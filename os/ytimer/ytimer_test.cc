#include "os/ytimer/ytimer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "internal/rt/env.h"
#include "internal/rt/panic.h"
#include "internal/testutil/testutil.h"

namespace {

using namespace std::chrono_literals;
using ytimer::StatusClosed;
using ytimer::StatusReady;
using ytimer::StatusRunning;
using ytimer::StatusStopped;

const rt::Context kCtx = rt::Background();

// Counts the runs of a job and the most runs seen going at once. Copies
// share the counts, and the jobs hold them too, so a run still going when
// a test ends counts into live memory.
class Runs {
 public:
  ytimer::JobFunc Job(std::chrono::milliseconds lasting = 0ms) const {
    return [counts = counts_, lasting](const rt::Context&) {
      ++counts->started;
      const int now = ++counts->going;
      for (int seen = counts->most_going.load(); seen < now && !counts->most_going.compare_exchange_weak(seen, now);) {
      }
      std::this_thread::sleep_for(lasting);
      --counts->going;
    };
  }
  int operator()() const { return counts_->started.load(); }
  int MostGoing() const { return counts_->most_going.load(); }

 private:
  struct Counts {
    std::atomic<int> started{0};
    std::atomic<int> going{0};
    std::atomic<int> most_going{0};
  };
  std::shared_ptr<Counts> counts_ = std::make_shared<Counts>();
};

// Closes the timer when the test ends, so its ticking task ends too.
struct ScopedTimer {
  explicit ScopedTimer(ytimer::TimerOptions options) : timer(ytimer::New(options)) {}
  ~ScopedTimer() { timer.Close(); }
  const ytimer::Timer* operator->() const { return &timer; }
  ytimer::Timer timer;
};

TEST(Timer, OnceEntryRunsOnceAndIsClosedAtItsNextDueTick) {
  ScopedTimer timer({.Interval = 20ms});
  Runs runs;
  const ytimer::Entry e = timer->AddOnce(kCtx, 50ms, runs.Job());
  ASSERT_TRUE(testutil::WaitFor([&] { return runs() == 1; }));
  ASSERT_TRUE(testutil::WaitFor([&] { return e.Status() == StatusClosed; }));
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(runs(), 1);
}

TEST(Timer, IntervalsOfOneTickOrLessRunEveryTick) {
  ScopedTimer timer({.Interval = 20ms});
  Runs one_tick, three_ticks;
  const std::vector<std::chrono::nanoseconds> shorter = {0ns, 5ms, -10ms, 39ms};
  std::vector<Runs> runs(shorter.size());
  timer->Add(kCtx, 20ms, one_tick.Job());
  timer->Add(kCtx, 60ms, three_ticks.Job());
  for (std::size_t i = 0; i < shorter.size(); ++i) timer->Add(kCtx, shorter[i], runs[i].Job());
  std::this_thread::sleep_for(400ms);
  timer->Stop();
  std::this_thread::sleep_for(50ms);
  EXPECT_GE(one_tick(), 5);
  for (std::size_t i = 0; i < shorter.size(); ++i) {
    EXPECT_NEAR(runs[i](), one_tick(), 1) << shorter[i].count() << "ns";
  }
  EXPECT_NEAR(three_ticks(), one_tick() / 3, 1);
}

TEST(Timer, QuickTimerRunsNewEntriesAtTheNextTick) {
  ScopedTimer quick({.Interval = 30ms, .Quick = true});
  ScopedTimer slow({.Interval = 30ms});
  Runs quick_runs, slow_runs;
  quick->AddOnce(kCtx, 10s, quick_runs.Job());
  slow->AddOnce(kCtx, 10s, slow_runs.Job());
  EXPECT_TRUE(testutil::WaitFor([&] { return quick_runs() == 1; }));
  EXPECT_EQ(slow_runs(), 0);
}

TEST(Timer, SingletonRunsNeverOverlap) {
  struct Case {
    bool singleton;
    int min_going, max_going;
  };
  for (const Case c : {Case{true, 1, 1}, Case{false, 2, 5}}) {
    ScopedTimer timer({.Interval = 20ms});
    Runs runs;
    // Each run lasts three and a half ticks.
    timer->AddEntry(kCtx, 20ms, runs.Job(70ms), c.singleton, -1, StatusReady);
    std::this_thread::sleep_for(450ms);
    timer->Stop();
    std::this_thread::sleep_for(100ms);
    EXPECT_GE(runs.MostGoing(), c.min_going) << c.singleton;
    EXPECT_LE(runs.MostGoing(), c.max_going) << c.singleton;
    EXPECT_GE(runs(), 2) << c.singleton;
    if (c.singleton) {
      EXPECT_LE(runs(), 7);
    }
  }
}

TEST(Timer, TimesLimitTheRuns) {
  ScopedTimer timer({.Interval = 10ms});
  Runs three, zero, negative;
  const ytimer::Entry limited = timer->AddTimes(kCtx, 10ms, 3, three.Job());
  timer->AddTimes(kCtx, 10ms, 0, zero.Job());
  timer->AddTimes(kCtx, 10ms, -1, negative.Job());
  ASSERT_TRUE(testutil::WaitFor([&] { return limited.Status() == StatusClosed; }));
  EXPECT_TRUE(testutil::WaitFor([&] { return zero() > 5 && negative() > 5; }));
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(three(), 3);
}

TEST(Timer, SetTimesLimitsAnUnlimitedEntry) {
  ScopedTimer timer({.Interval = 10ms});
  Runs runs;
  const ytimer::Entry e = timer->Add(kCtx, 10ms, runs.Job());
  ASSERT_TRUE(testutil::WaitFor([&] { return runs() >= 2; }));
  e.Stop();
  std::this_thread::sleep_for(50ms);
  const int before = runs();
  e.SetTimes(2);
  e.Start();
  ASSERT_TRUE(testutil::WaitFor([&] { return e.Status() == StatusClosed; }));
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(runs(), before + 2);
}

TEST(Timer, ExitEndsTheEntryAndNoOtherCatchTakesIt) {
  ScopedTimer timer({.Interval = 10ms});
  std::atomic<int> runs{0};
  std::atomic<bool> swallowed{false};
  const ytimer::Entry e = timer->Add(kCtx, 10ms, [&](const rt::Context&) {
    if (++runs < 2) return;
    try {
      try {
        ytimer::Exit();
      } catch (const rt::Panic&) {
        swallowed = true;
      }
    } catch (const std::exception&) {
      swallowed = true;
    }
  });
  ASSERT_TRUE(testutil::WaitFor([&] { return e.Status() == StatusClosed; }));
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(runs.load(), 2);
  EXPECT_FALSE(swallowed.load());
}

// A job that raises what the child's YTIMER_PANIC names.
TEST(JobPanic, Child) {
  if (!testutil::InChild("JobPanic.Child")) GTEST_SKIP() << "runs as a child of JobPanic.EndsTheProcess";
  struct OtherExit {};
  const std::string kind = rt::Getenv("YTIMER_PANIC");
  const ytimer::Timer timer = ytimer::New({.Interval = 10ms});
  timer.AddOnce(kCtx, 10ms, [kind](const rt::Context&) {
    if (kind == "text") rt::Throw("exit");
    if (kind == "error") rt::Throw(yerror::New("job failed"));
    throw OtherExit{};
  });
  std::this_thread::sleep_for(3s);
  ADD_FAILURE() << "the process outlived the panic";
}

TEST(JobPanic, EndsTheProcess) {
  struct Case {
    std::string kind;
    std::string want;  // in the report
  };
  const std::vector<Case> cases = {
      {"text", "panic: exception recovered: exit\n"},
      {"error", "panic: job failed\n"},
      {"other", "panic: exception of type "},
  };
  for (const Case& c : cases) {
    const testutil::ChildRun run = testutil::RunThisTestInChild("JobPanic.Child", {"YTIMER_PANIC=" + c.kind});
    EXPECT_EQ(run.status, 2) << c.kind << "\n" << run.output;
    EXPECT_NE(run.output.find(c.want), std::string::npos) << c.kind << "\n" << run.output;
    EXPECT_EQ(run.output.find("outlived"), std::string::npos) << c.kind;
  }
}

TEST(Entry, StopStartAndClose) {
  ScopedTimer timer({.Interval = 10ms});
  Runs runs;
  const ytimer::Entry e = timer->Add(kCtx, 10ms, runs.Job());
  ASSERT_TRUE(testutil::WaitFor([&] { return runs() >= 2; }));

  e.Stop();
  EXPECT_EQ(e.Status(), StatusStopped);
  std::this_thread::sleep_for(30ms);
  const int stopped = runs();
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(runs(), stopped);

  e.Start();
  EXPECT_TRUE(testutil::WaitFor([&] { return runs() >= stopped + 2; }));

  e.Close();
  std::this_thread::sleep_for(30ms);
  const int closed = runs();
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(runs(), closed);
  // Starting again does not put a dropped entry back.
  e.Start();
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(runs(), closed);
}

TEST(Entry, ResetMakesItDueOneIntervalFromNow) {
  ScopedTimer timer({.Interval = 20ms});
  Runs runs;
  const auto added = std::chrono::steady_clock::now();
  const ytimer::Entry e = timer->AddOnce(kCtx, 200ms, runs.Job());
  std::this_thread::sleep_for(100ms);
  e.Reset();
  std::this_thread::sleep_until(added + 240ms);
  EXPECT_EQ(runs(), 0);
  EXPECT_TRUE(testutil::WaitFor([&] { return runs() == 1; }));
}

TEST(Entry, FormsAndAccessors) {
  struct Case {
    const char* form;
    std::function<ytimer::Entry(const ytimer::Timer&, const rt::Context&, ytimer::JobFunc)> add;
    bool singleton;
    rt::Int status;
  };
  const std::vector<Case> cases = {
      {"Add", [](auto& t, auto& ctx, auto job) { return t.Add(ctx, 1s, job); }, false, StatusReady},
      {"AddSingleton", [](auto& t, auto& ctx, auto job) { return t.AddSingleton(ctx, 1s, job); }, true,
       StatusReady},
      {"AddOnce", [](auto& t, auto& ctx, auto job) { return t.AddOnce(ctx, 1s, job); }, true, StatusReady},
      {"AddTimes", [](auto& t, auto& ctx, auto job) { return t.AddTimes(ctx, 1s, 2, job); }, true, StatusReady},
      {"AddEntry", [](auto& t, auto& ctx, auto job) { return t.AddEntry(ctx, 1s, job, false, 1, StatusStopped); },
       false, StatusStopped},
  };
  ScopedTimer timer({.Interval = 10ms});
  timer->Stop();
  const rt::Context ctx = rt::WithValue(kCtx, rt::Any(std::string("key")), rt::Any(42));
  for (const Case& c : cases) {
    std::atomic<int> calls{0};
    const ytimer::Entry e = c.add(timer.timer, ctx, [&calls](const rt::Context& got) {
      if (got.Value(rt::Any(std::string("key"))) == rt::Any(42)) ++calls;
    });
    EXPECT_EQ(e.IsSingleton(), c.singleton) << c.form;
    EXPECT_EQ(e.Status(), c.status) << c.form;
    EXPECT_EQ(e.Ctx().Value(rt::Any(std::string("key"))), rt::Any(42)) << c.form;
    e.Job()(e.Ctx());
    EXPECT_EQ(calls.load(), 1) << c.form;
    e.SetSingleton(!c.singleton);
    EXPECT_EQ(e.IsSingleton(), !c.singleton) << c.form;
    EXPECT_EQ(e.SetStatus(StatusRunning), c.status) << c.form;
    EXPECT_EQ(e.Status(), StatusRunning) << c.form;
  }
}

TEST(Entry, RunUsesUpRuns) {
  ScopedTimer timer({.Interval = 10ms});
  timer->Stop();
  Runs runs;
  const ytimer::Entry e = timer->AddTimes(kCtx, 1s, 2, runs.Job());
  e.Run();
  e.Run();
  EXPECT_TRUE(testutil::WaitFor([&] { return runs() == 2; }));
  EXPECT_EQ(e.Status(), StatusReady);
  e.Run();
  EXPECT_EQ(e.Status(), StatusClosed);
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(runs(), 2);
}

TEST(Timer, StoppedTimerHoldsTheTickCount) {
  ScopedTimer timer({.Interval = 20ms});
  Runs runs;
  timer->AddOnce(kCtx, 100ms, runs.Job());
  timer->Stop();
  std::this_thread::sleep_for(250ms);
  EXPECT_EQ(runs(), 0);
  const auto started = std::chrono::steady_clock::now();
  timer->Start();
  ASSERT_TRUE(testutil::WaitFor([&] { return runs() == 1; }));
  // It still had at least four of its five ticks to wait.
  EXPECT_GE(std::chrono::steady_clock::now() - started, 60ms);
}

TEST(Timer, ClosedTimerRunsNothingAgain) {
  const ytimer::Timer timer = ytimer::New({.Interval = 10ms});
  Runs runs, added_later;
  timer.Add(kCtx, 10ms, runs.Job());
  ASSERT_TRUE(testutil::WaitFor([&] { return runs() >= 2; }));
  timer.Close();
  std::this_thread::sleep_for(30ms);
  const int closed = runs();
  const ytimer::Entry later = timer.Add(kCtx, 10ms, added_later.Job());
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(runs(), closed);
  EXPECT_EQ(added_later(), 0);
  EXPECT_EQ(later.Status(), StatusReady);
}

TEST(Timer, DelayFormsAddTheirEntryAfterTheDelay) {
  struct Case {
    const char* form;
    std::function<void(const ytimer::Timer&, ytimer::JobFunc)> add;
    int min_runs, max_runs;  // within 600ms of the call
  };
  const std::vector<Case> cases = {
      {"DelayAdd", [](auto& t, auto job) { t.DelayAdd(kCtx, 100ms, 40ms, job); }, 3, 12},
      {"DelayAddSingleton", [](auto& t, auto job) { t.DelayAddSingleton(kCtx, 100ms, 40ms, job); }, 3, 12},
      {"DelayAddOnce", [](auto& t, auto job) { t.DelayAddOnce(kCtx, 100ms, 40ms, job); }, 1, 1},
      {"DelayAddTimes", [](auto& t, auto job) { t.DelayAddTimes(kCtx, 100ms, 40ms, 2, job); }, 2, 2},
      {"DelayAddEntry",
       [](auto& t, auto job) { t.DelayAddEntry(kCtx, 100ms, 40ms, job, false, -1, StatusStopped); }, 0, 0},
  };
  ScopedTimer timer({.Interval = 20ms});
  std::vector<Runs> runs(cases.size());
  const auto added = std::chrono::steady_clock::now();
  for (std::size_t i = 0; i < cases.size(); ++i) cases[i].add(timer.timer, runs[i].Job());
  // The delay (five ticks) and then the interval (two ticks) must pass.
  std::this_thread::sleep_until(added + 120ms);
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(runs[i](), 0) << cases[i].form;
  std::this_thread::sleep_until(added + 600ms);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_GE(runs[i](), cases[i].min_runs) << cases[i].form;
    EXPECT_LE(runs[i](), cases[i].max_runs) << cases[i].form;
  }
}

TEST(Timer, QuickTimerIgnoresTheDelay) {
  ScopedTimer timer({.Interval = 20ms, .Quick = true});
  Runs runs;
  timer->DelayAddOnce(kCtx, 10s, 10s, runs.Job());
  EXPECT_TRUE(testutil::WaitFor([&] { return runs() == 1; }));
}

TEST(Timer, NegativeIntervalPanics) {
  try {
    (void)ytimer::New({.Interval = -1ms});
    ADD_FAILURE() << "no panic";
  } catch (const rt::Panic& p) {
    const rt::error err = p.value().AsError();
    ASSERT_TRUE(err);
    EXPECT_EQ(yerror::Code(err), ycode::CodeInvalidParameter);
  }
}

TEST(DefaultTimer, RunsThePackageForms) {
  Runs once, repeated, singleton;
  ytimer::SetTimeout(kCtx, 50ms, once.Job());
  const ytimer::Entry e = ytimer::Add(kCtx, 100ms, repeated.Job());
  const ytimer::Entry s = ytimer::AddSingleton(kCtx, 100ms, singleton.Job());
  const ytimer::Entry o = ytimer::AddOnce(kCtx, 100ms, [](const rt::Context&) { ytimer::Exit(); });
  EXPECT_TRUE(s.IsSingleton());
  EXPECT_TRUE(testutil::WaitFor([&] { return once() == 1 && repeated() >= 2 && singleton() >= 2; }));
  EXPECT_TRUE(testutil::WaitFor([&] { return o.Status() == StatusClosed; }));
  e.Close();
  s.Close();
  EXPECT_EQ(once(), 1);
}

// Reads the default interval with the child's environment.
TEST(DefaultOptions, Child) {
  if (!testutil::InChild("DefaultOptions.Child")) GTEST_SKIP() << "runs as a child of DefaultOptions.ReadsTheOption";
  const std::string want = rt::Getenv("YTIMER_WANT");
  try {
    const ytimer::TimerOptions o = ytimer::DefaultOptions();
    EXPECT_EQ(std::to_string(o.Interval.count()), want);
    EXPECT_FALSE(o.Quick);
  } catch (const rt::Panic& p) {
    const rt::error err = p.value().AsError();
    ASSERT_TRUE(err);
    EXPECT_EQ(yerror::Code(err), ycode::CodeInvalidConfiguration);
    EXPECT_EQ(err->Error(), want);
  }
}

TEST(DefaultOptions, ReadsTheOption) {
  struct Case {
    std::string env;
    std::string want;  // nanoseconds, or the panic's text
  };
  const std::vector<Case> cases = {
      {"-YX_YTIMER_INTERVAL", "100000000"},
      {"YX_YTIMER_INTERVAL=25", "25000000"},
      {"YX_YTIMER_INTERVAL=abc",
       "error converting string \"abc\" to int number: strconv.Atoi: parsing \"abc\": invalid syntax"},
      {"YX_YTIMER_INTERVAL=", "error converting string \"\" to int number: strconv.Atoi: parsing \"\": invalid syntax"},
      {"YX_YTIMER_INTERVAL=0", "invalid yx.ytimer.interval \"0\": a tick must be above 0 milliseconds"},
  };
  for (const Case& c : cases) {
    const testutil::ChildRun run = testutil::RunThisTestInChild("DefaultOptions.Child", {c.env, "YTIMER_WANT=" + c.want});
    EXPECT_EQ(run.status, 0) << c.env << "\n" << run.output;
  }
  // The command line comes before the environment.
  const testutil::ChildRun run = testutil::RunThisTestInChild(
      "DefaultOptions.Child", {"YX_YTIMER_INTERVAL=25", "YTIMER_WANT=30000000"}, {"--yx.ytimer.interval=30"});
  EXPECT_EQ(run.status, 0) << run.output;
}

}  // namespace
