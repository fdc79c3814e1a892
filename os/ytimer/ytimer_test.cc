/*
 * Checks which tick starts which run, mostly on a DrivenTimer so that the counts are exact and do
 * not depend on the clock. Runs supplies jobs that count themselves and can be held at a gate, and
 * the Tick helpers collect how many runs each tick started. Since runs go on tasks of their own, a
 * test waits for them before it reads what they leave behind. Two tests use a real ticking task,
 * and cases that end the process or read the default options run in child processes.
 */
#include "os/ytimer/ytimer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "internal/rt/env.h"
#include "internal/rt/panic.h"
#include "internal/testutil/testutil.h"
#include "os/ytimer/driven_timer.h"

namespace {

using namespace std::chrono_literals;
using ytimer::StatusClosed;
using ytimer::StatusReady;
using ytimer::StatusRunning;
using ytimer::StatusStopped;
using ytimer::testing::DrivenTimer;

const rt::Context kCtx = rt::Background();
// A plain integer, so that tests can multiply and divide intervals freely before they become
// durations.
constexpr std::int64_t kMs = ytime::Millisecond;

// Counts the runs of a job: started, finished, and the most going at once.
// Runs wait while the gate is shut. Copies share the counts, and the jobs
// hold them too, so a run still going when a test ends counts into live
// memory.
class Runs {
 public:
  // A run counts as started before it reaches the gate and as done after it has passed, so a held
  // run shows in the first count and not in the second.
  ytimer::JobFunc Job() const {
    return [s = state_](const rt::Context&) {
      ++s->started;
      const int now = ++s->going;
      // Raises the maximum without a lock. A failed exchange loads the current value into seen, so
      // the loop ends either when this run has stored its number or when another has stored one at
      // least as large.
      for (int seen = s->most_going.load(); seen < now && !s->most_going.compare_exchange_weak(seen, now);) {
      }
      {
        std::unique_lock lock(s->mu);
        s->cv.wait(lock, [&] { return s->open; });
      }
      // Lowered before done is raised, so once Finished has returned true those runs no longer
      // count as going.
      --s->going;
      ++s->done;
    };
  }
  int operator()() const { return state_->started.load(); }
  int MostGoing() const { return state_->most_going.load(); }
  // Whether n runs have finished, waiting for them on the tasks they run on.
  bool Finished(int n) const {
    // Compares for equality, so a job that has already finished more than n runs does not pass.
    return testutil::WaitFor([&] { return state_->done.load() == n; });
  }
  void Shut() const { SetOpen(false); }
  void Open() const { SetOpen(true); }

 private:
  struct State {
    std::atomic<int> started{0};
    std::atomic<int> going{0};
    std::atomic<int> most_going{0};
    std::atomic<int> done{0};
    std::mutex mu;
    std::condition_variable cv;
    bool open = true;
  };
  void SetOpen(bool open) const {
    std::lock_guard lock(state_->mu);
    state_->open = open;
    // Several overlapping runs can be waiting at the gate, so all are woken; each checks open
    // again under the lock.
    state_->cv.notify_all();
  }
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

// Ticks n times, each tick's count of started runs in order.
std::vector<rt::Int> TickTimes(const DrivenTimer& t, int n) {
  std::vector<rt::Int> started;
  // Does not wait between ticks: a run from one tick may still go on at the next, which would make
  // a singleton entry skip it. Tests where that matters use TickAndSettleTimes.
  for (int i = 0; i < n; ++i) started.push_back(t.Tick());
  return started;
}

// Ticks once and waits until no run of the timer's entries goes on, so
// that the next tick finds every singleton entry ready.
rt::Int TickAndSettle(const DrivenTimer& t) {
  const rt::Int started = t.Tick();
  // CheckAndRun sets the running status before Tick returns, so this cannot miss a run whose task
  // has yet to begin. It sees only entries still in the queue.
  EXPECT_TRUE(testutil::WaitFor([&] {
    const std::vector<ytimer::Entry> entries = t.Entries();
    return std::none_of(entries.begin(), entries.end(), [](const auto& e) { return e.Status() == StatusRunning; });
  })) << "runs did not finish";
  return started;
}

// TickAndSettle n times, each tick's count of started runs in order.
std::vector<rt::Int> TickAndSettleTimes(const DrivenTimer& t, int n) {
  std::vector<rt::Int> started;
  for (int i = 0; i < n; ++i) started.push_back(TickAndSettle(t));
  return started;
}

TEST(Timer, OnceEntryRunsOnceAndIsClosedAtItsNextDueTick) {
  DrivenTimer t({.Interval = 100 * kMs});
  Runs runs;
  // 250 / 100 rounds down to two ticks, so the entry is due at tick 2 and, after its run, again at
  // tick 4.
  const ytimer::Entry e = t->AddOnce(kCtx, 250 * kMs, runs.Job());
  EXPECT_EQ(t.Tick(), 0);
  EXPECT_EQ(TickAndSettle(t), 1) << "due two ticks after it was added";
  EXPECT_EQ(e.Status(), StatusReady);
  // Nothing is due at tick 3. At tick 4 the entry is popped with no runs left, so it is closed and
  // not put back.
  EXPECT_EQ(TickTimes(t, 2), (std::vector<rt::Int>{0, 0}));
  EXPECT_EQ(e.Status(), StatusClosed);
  EXPECT_TRUE(t.Entries().empty()) << "dropped at its next due tick";
  EXPECT_EQ(runs(), 1);
}

TEST(Timer, IntervalsOfOneTickOrLessRunEveryTick) {
  DrivenTimer t({.Interval = 20 * kMs});
  // Divided by the 20ms tick these give 0, 0, 0, 1 and 1, and the zeros are raised to 1.
  const std::vector<std::int64_t> every_tick = {0, 5 * kMs, -10 * kMs, 20 * kMs, 39 * kMs};
  std::vector<Runs> runs(every_tick.size());
  Runs three_ticks;
  for (std::size_t i = 0; i < every_tick.size(); ++i) t->Add(kCtx, every_tick[i], runs[i].Job());
  t->Add(kCtx, 60 * kMs, three_ticks.Job());
  // The five entries above run at each tick; the 60ms one adds a sixth run at ticks 3 and 6.
  EXPECT_EQ(TickTimes(t, 6), (std::vector<rt::Int>{5, 5, 6, 5, 5, 6}));
  for (std::size_t i = 0; i < every_tick.size(); ++i) EXPECT_TRUE(runs[i].Finished(6)) << every_tick[i] << "ns";
  EXPECT_TRUE(three_ticks.Finished(2));
}

TEST(Timer, QuickTimerRunsNewEntriesAtTheNextTick) {
  DrivenTimer quick({.Interval = 30 * kMs, .Quick = true});
  DrivenTimer slow({.Interval = 30 * kMs});
  Runs quick_runs, slow_runs;
  // Ten seconds is 333 ticks of 30ms, so only Quick can explain a run at the first tick.
  quick->AddOnce(kCtx, 10 * ytime::Second, quick_runs.Job());
  slow->AddOnce(kCtx, 10 * ytime::Second, slow_runs.Job());
  EXPECT_EQ(quick.Tick(), 1);
  EXPECT_EQ(slow.Tick(), 0);
  EXPECT_TRUE(quick_runs.Finished(1));
}

TEST(Timer, SingletonRunsNeverOverlap) {
  struct Case {
    bool singleton;
    std::vector<rt::Int> started;  // at the three ticks of one long run
    int most_going;
  };
  // The gate holds the first run through all three ticks. The singleton entry is found running at
  // ticks 2 and 3 and skipped, while the other starts a run each time.
  for (const Case& c : {Case{true, {1, 0, 0}, 1}, Case{false, {1, 1, 1}, 3}}) {
    DrivenTimer t({.Interval = 20 * kMs});
    Runs runs;
    // Shut before the entry is added, so that no run can slip through before the ticks are
    // counted.
    runs.Shut();
    const ytimer::Entry e = t->AddEntry(kCtx, 20 * kMs, runs.Job(), c.singleton, -1, StatusReady);
    EXPECT_EQ(TickTimes(t, 3), c.started) << c.singleton;
    // Tick returns as soon as the runs are handed to their tasks. Opening the gate before they
    // have all arrived could let them pass one after another and hide the overlap.
    EXPECT_TRUE(testutil::WaitFor([&] { return runs.MostGoing() == c.most_going; })) << c.singleton;
    runs.Open();
    EXPECT_TRUE(runs.Finished(c.most_going)) << c.singleton;
    // Once the runs have ended, the next due tick runs the job again.
    EXPECT_TRUE(testutil::WaitFor([&] { return e.Status() == StatusReady; })) << c.singleton;
    EXPECT_EQ(TickAndSettle(t), 1) << c.singleton;
    // The earlier runs have ended, so this one goes alone and leaves the maximum as it was.
    EXPECT_EQ(runs.MostGoing(), c.most_going) << c.singleton;
  }
}

TEST(Timer, TimesLimitTheRuns) {
  DrivenTimer t({.Interval = 10 * kMs});
  Runs three, zero, negative;
  const ytimer::Entry limited = t->AddTimes(kCtx, 10 * kMs, 3, three.Job());
  t->AddTimes(kCtx, 10 * kMs, 0, zero.Job());
  t->AddTimes(kCtx, 10 * kMs, -1, negative.Job());
  // These entries are singletons due at each tick, so each tick has to settle or the next could
  // skip them. The limited entry runs at ticks 1 to 3; at tick 4 it has no runs left and closes,
  // which leaves the two unlimited ones.
  EXPECT_EQ(TickAndSettleTimes(t, 5), (std::vector<rt::Int>{3, 3, 3, 2, 2}));
  EXPECT_EQ(limited.Status(), StatusClosed);
  EXPECT_EQ(three(), 3);
  EXPECT_EQ(zero(), 5);
  EXPECT_EQ(negative(), 5);
}

TEST(Timer, SetTimesLimitsAnUnlimitedEntry) {
  DrivenTimer t({.Interval = 10 * kMs});
  Runs runs;
  const ytimer::Entry e = t->Add(kCtx, 10 * kMs, runs.Job());
  EXPECT_EQ(TickAndSettleTimes(t, 2), (std::vector<rt::Int>{1, 1}));
  // The two runs already made do not count against the new limit: two more follow, four in all,
  // and the fifth tick closes the entry.
  e.SetTimes(2);
  EXPECT_EQ(TickAndSettleTimes(t, 3), (std::vector<rt::Int>{1, 1, 0}));
  EXPECT_EQ(e.Status(), StatusClosed);
  EXPECT_EQ(runs(), 4);
}

TEST(Timer, ExitEndsTheEntryAndNoOtherCatchTakesIt) {
  DrivenTimer t({.Interval = 10 * kMs});
  std::atomic<int> runs{0};
  std::atomic<bool> swallowed{false};
  const ytimer::Entry e = t->Add(kCtx, 10 * kMs, [&](const rt::Context&) {
    // The first run returns as usual, which shows that the entry is still scheduled before the
    // second one leaves through Exit.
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
  EXPECT_EQ(TickAndSettleTimes(t, 2), (std::vector<rt::Int>{1, 1}));
  // The status is closed by the handler around the job, after the exception has left it, so by
  // then the job is done with this test's locals.
  ASSERT_TRUE(testutil::WaitFor([&] { return e.Status() == StatusClosed; }));
  // This tick pops the closed entry, starts nothing and leaves it out of the queue.
  EXPECT_EQ(t.Tick(), 0);
  EXPECT_TRUE(t.Entries().empty());
  EXPECT_EQ(runs.load(), 2);
  EXPECT_FALSE(swallowed.load());
}

// A job that raises what the child's YTIMER_PANIC names.
TEST(JobPanic, Child) {
  // In an ordinary run of the suite there is nothing to check here; the parent test starts this
  // one again in a process of its own.
  if (!testutil::InChild("JobPanic.Child")) GTEST_SKIP() << "runs as a child of JobPanic.EndsTheProcess";
  struct OtherExit {};
  const std::string kind = rt::Getenv("YTIMER_PANIC");
  // Quick makes the entry due at once, so a single tick is sure to start the job.
  DrivenTimer t({.Interval = 10 * kMs, .Quick = true});
  t->AddOnce(kCtx, 10 * kMs, [kind](const rt::Context&) {
    if (kind == "text") rt::Throw("exit");
    if (kind == "error") rt::Throw(yerror::New("job failed"));
    throw OtherExit{};
  });
  // The job goes on another task, so Tick returns normally here even though the job is about to
  // panic.
  EXPECT_EQ(t.Tick(), 1);
  // The panic ends the process long before this.
  std::this_thread::sleep_for(60s);
  ADD_FAILURE() << "the process outlived the panic";
}

TEST(JobPanic, EndsTheProcess) {
  struct Case {
    std::string kind;
    std::string want;  // in the report
  };
  // The text is a plain value, so CallJob wraps it in a new error with its own message. The error
  // from yerror::New carries a stack and goes on unchanged. The last type is no Panic and passes
  // CallJob without being caught.
  const std::vector<Case> cases = {
      {"text", "panic: exception recovered: exit\n"},
      {"error", "panic: job failed\n"},
      {"other", "panic: exception of type "},
  };
  for (const Case& c : cases) {
    const testutil::ChildRun run = testutil::RunThisTestInChild("JobPanic.Child", {"YTIMER_PANIC=" + c.kind});
    EXPECT_EQ(run.status, 2) << c.kind << "\n" << run.output;
    EXPECT_NE(run.output.find(c.want), std::string::npos) << c.kind << "\n" << run.output;
    // This word comes from the child's own failure message, so finding it would mean that the
    // child got past its sleep.
    EXPECT_EQ(run.output.find("outlived"), std::string::npos) << c.kind;
  }
}

TEST(Entry, StopStartAndClose) {
  DrivenTimer t({.Interval = 10 * kMs});
  Runs runs;
  const ytimer::Entry e = t->Add(kCtx, 10 * kMs, runs.Job());
  EXPECT_EQ(TickAndSettle(t), 1);
  e.Stop();
  EXPECT_EQ(e.Status(), StatusStopped);
  // A stopped entry is still moved on by one interval each time it is due, so it keeps its place
  // in the schedule without running.
  EXPECT_EQ(TickTimes(t, 3), (std::vector<rt::Int>{0, 0, 0}));
  EXPECT_EQ(t.Entries().size(), 1u) << "a stopped entry stays in the queue";
  e.Start();
  EXPECT_EQ(TickAndSettle(t), 1);
  // Close only sets the status; the entry is still queued until the next tick pops it.
  e.Close();
  EXPECT_EQ(t.Tick(), 0);
  EXPECT_TRUE(t.Entries().empty()) << "a closed entry is dropped at its next due tick";
  // Starting again does not put a dropped entry back.
  e.Start();
  EXPECT_EQ(TickTimes(t, 3), (std::vector<rt::Int>{0, 0, 0}));
  EXPECT_EQ(runs(), 2);
}

TEST(Entry, ResetMakesItDueOneIntervalFromNow) {
  DrivenTimer t({.Interval = 20 * kMs});
  Runs runs;
  const ytimer::Entry e = t->AddOnce(kCtx, 200 * kMs, runs.Job());  // due at tick 10
  EXPECT_EQ(TickTimes(t, 5), std::vector<rt::Int>(5, 0));
  e.Reset();  // due at tick 15
  // The heap still holds the entry under tick 10. At that tick it is popped, found to be due at 15
  // and queued again, so ticks 6 to 14 start nothing.
  EXPECT_EQ(TickTimes(t, 9), std::vector<rt::Int>(9, 0));
  EXPECT_EQ(t.Tick(), 1);
  EXPECT_TRUE(runs.Finished(1));
}

TEST(Entry, FormsAndAccessors) {
  struct Case {
    const char* form;
    std::function<ytimer::Entry(const ytimer::Timer&, const rt::Context&, ytimer::JobFunc)> add;
    bool singleton;
    rt::Int status;
  };
  const ytime::Duration s(ytime::Second);
  // AddOnce and AddTimes make singleton entries as well; only Add and the explicit AddEntry row do
  // not.
  const std::vector<Case> cases = {
      {"Add", [&](auto& t, auto& ctx, auto job) { return t.Add(ctx, s, job); }, false, StatusReady},
      {"AddSingleton", [&](auto& t, auto& ctx, auto job) { return t.AddSingleton(ctx, s, job); }, true,
       StatusReady},
      {"AddOnce", [&](auto& t, auto& ctx, auto job) { return t.AddOnce(ctx, s, job); }, true, StatusReady},
      {"AddTimes", [&](auto& t, auto& ctx, auto job) { return t.AddTimes(ctx, s, 2, job); }, true, StatusReady},
      {"AddEntry", [&](auto& t, auto& ctx, auto job) { return t.AddEntry(ctx, s, job, false, 1, StatusStopped); },
       false, StatusStopped},
  };
  DrivenTimer t({.Interval = 10 * kMs});
  const rt::Context ctx = rt::WithValue(kCtx, rt::Any(std::string("key")), rt::Any(42));
  for (const Case& c : cases) {
    // This timer is never ticked, so the job, which refers to this loop's counter, runs only
    // through the direct call below.
    std::atomic<int> calls{0};
    const ytimer::Entry e = c.add(t.timer(), ctx, [&calls](const rt::Context& got) {
      if (got.Value(rt::Any(std::string("key"))) == rt::Any(42)) ++calls;
    });
    EXPECT_EQ(e.IsSingleton(), c.singleton) << c.form;
    EXPECT_EQ(e.Status(), c.status) << c.form;
    EXPECT_EQ(e.Ctx().Value(rt::Any(std::string("key"))), rt::Any(42)) << c.form;
    // Calling the job directly goes round the entry: no run is used up and the status stays as it
    // was, which the SetStatus check below relies on.
    e.Job()(e.Ctx());
    EXPECT_EQ(calls.load(), 1) << c.form;
    e.SetSingleton(!c.singleton);
    EXPECT_EQ(e.IsSingleton(), !c.singleton) << c.form;
    // SetStatus hands back the status it replaced, here still the one the entry was added with.
    EXPECT_EQ(e.SetStatus(StatusRunning), c.status) << c.form;
    EXPECT_EQ(e.Status(), StatusRunning) << c.form;
  }
}

TEST(Entry, RunUsesUpRuns) {
  DrivenTimer t({.Interval = 10 * kMs});
  Runs runs;
  // One second is 100 ticks and the test makes none, so the runs come from Run alone.
  const ytimer::Entry e = t->AddTimes(kCtx, ytime::Second, 2, runs.Job());
  e.Run();
  e.Run();
  EXPECT_TRUE(runs.Finished(2));
  // Run starts the job without setting the running status, so the entry stays ready throughout,
  // even with its last run used up.
  EXPECT_EQ(e.Status(), StatusReady);
  e.Run();  // none left: closes instead of starting a run
  EXPECT_EQ(e.Status(), StatusClosed);
  EXPECT_EQ(runs(), 2);
}

TEST(Timer, StoppedTimerHoldsTheTickCount) {
  DrivenTimer t({.Interval = 20 * kMs});
  Runs runs;
  t->AddOnce(kCtx, 100 * kMs, runs.Job());  // five ticks
  EXPECT_EQ(TickTimes(t, 2), (std::vector<rt::Int>{0, 0}));
  t->Stop();
  // Ticks of a stopped timer return 0 without raising the count, so it stays at 2 while the entry
  // waits for 5.
  EXPECT_EQ(TickTimes(t, 10), std::vector<rt::Int>(10, 0));
  t->Start();
  EXPECT_EQ(TickTimes(t, 3), (std::vector<rt::Int>{0, 0, 1})) << "three of its five ticks were left";
  EXPECT_TRUE(runs.Finished(1));
}

TEST(Timer, ClosedTimerRunsNothingAgain) {
  DrivenTimer t({.Interval = 10 * kMs});
  Runs runs, added_later;
  t->Add(kCtx, 10 * kMs, runs.Job());
  EXPECT_EQ(TickAndSettle(t), 1);
  t->Close();
  EXPECT_EQ(t.Tick(), -1) << "the ticking ends";
  // Adding does not look at the timer's status, so the entry is queued and ready, but a closed
  // timer's tick returns before it reaches the queue.
  const ytimer::Entry later = t->Add(kCtx, 10 * kMs, added_later.Job());
  EXPECT_EQ(t.Tick(), -1);
  EXPECT_EQ(later.Status(), StatusReady);
  // The first entry was put back after its run at tick 1, and the later one has joined it.
  EXPECT_EQ(t.Entries().size(), 2u) << "the queue is left as it is";
  EXPECT_EQ(runs(), 1);
  EXPECT_EQ(added_later(), 0);
}

TEST(Timer, DelayFormsAddTheirEntryAfterTheDelay) {
  struct Case {
    const char* form;
    std::function<void(const ytimer::Timer&, ytimer::JobFunc)> add;
    std::set<int> run_ticks;  // of the job, up to tick 12
  };
  // On a 20ms tick: the delay is five ticks, the interval two.
  const ytime::Duration delay(100 * kMs), interval(40 * kMs);
  // The delay's own entry runs at tick 5 and adds the job's entry at that count, so it is due at 5
  // + 2 = 7 and every second tick after that. With two runs it stops after tick 9 and is closed at
  // 11; the stopped entry is added but never runs.
  const std::vector<Case> cases = {
      {"DelayAdd", [&](auto& t, auto job) { t.DelayAdd(kCtx, delay, interval, job); }, {7, 9, 11}},
      {"DelayAddSingleton", [&](auto& t, auto job) { t.DelayAddSingleton(kCtx, delay, interval, job); }, {7, 9, 11}},
      {"DelayAddOnce", [&](auto& t, auto job) { t.DelayAddOnce(kCtx, delay, interval, job); }, {7}},
      {"DelayAddTimes", [&](auto& t, auto job) { t.DelayAddTimes(kCtx, delay, interval, 2, job); }, {7, 9}},
      {"DelayAddEntry",
       [&](auto& t, auto job) { t.DelayAddEntry(kCtx, delay, interval, job, false, -1, StatusStopped); }, {}},
  };
  for (const Case& c : cases) {
    DrivenTimer t({.Interval = 20 * kMs});
    Runs runs;
    c.add(t.timer(), runs.Job());
    EXPECT_EQ(TickTimes(t, 4), std::vector<rt::Int>(4, 0)) << c.form;
    // Settling matters here: the job's entry is added from inside this run, so it must be over
    // before the count moves on, or the first run would come later than tick 7.
    EXPECT_EQ(TickAndSettle(t), 1) << c.form << ": the delay's own entry";
    // The other one is the delay's own entry, which stays until it is due again at tick 10 and is
    // then closed.
    ASSERT_EQ(t.Entries().size(), 2u) << c.form << ": the job's entry is added";
    for (int tick = 6; tick <= 12; ++tick) {
      // count on a set is 0 or 1, which is just the number of runs expected at this tick.
      EXPECT_EQ(TickAndSettle(t), c.run_ticks.count(tick)) << c.form << " at tick " << tick;
    }
    EXPECT_EQ(runs(), static_cast<int>(c.run_ticks.size())) << c.form;
  }
}

TEST(Timer, QuickTimerIgnoresTheDelay) {
  DrivenTimer t({.Interval = 20 * kMs, .Quick = true});
  Runs runs;
  t->DelayAddOnce(kCtx, 10 * ytime::Second, 10 * ytime::Second, runs.Job());
  // The job's entry is due at the tick that adds it: it runs in that tick
  // when it is queued before the tick has gone through the queue, else in
  // the next.
  const rt::Int first = TickAndSettle(t);
  const rt::Int second = TickAndSettle(t);
  // The sum covers the run of the delay's own entry and the run of the job, as 2 then 0 or as 1
  // then 1. Neither is due again for 500 ticks.
  EXPECT_EQ(first + second, 2) << first << " then " << second;
  EXPECT_EQ(runs(), 1);
}

TEST(Timer, NegativeIntervalPanics) {
  try {
    (void)ytimer::New({.Interval = -kMs});
    // Reached only when New returns, that is, when the interval was accepted.
    ADD_FAILURE() << "no panic";
  } catch (const rt::Panic& p) {
    const rt::error err = p.value().AsError();
    ASSERT_TRUE(err);
    EXPECT_EQ(yerror::Code(err), ycode::CodeInvalidParameter);
  }
}

// The ticking task of a real timer: ticks never come early, so runs are at
// least their ticks apart, however late a busy machine makes them.
TEST(Timer, TickingTaskRunsEntriesAtTheirTicks) {
  const ytimer::Timer timer = ytimer::New({.Interval = 10 * kMs});
  std::mutex mu;
  std::vector<std::chrono::steady_clock::time_point> at;
  // Taken before the entry is added, so the time measured below can only come out longer than the
  // true wait, never shorter.
  const auto added = std::chrono::steady_clock::now();
  timer.Add(kCtx, 30 * kMs, [&](const rt::Context&) {
    // Runs of this entry may overlap, each on its own task, while the test reads the vector from
    // its own thread.
    std::lock_guard lock(mu);
    at.push_back(std::chrono::steady_clock::now());
  });
  const bool ran = testutil::WaitFor([&] {
    std::lock_guard lock(mu);
    return at.size() >= 4;
  });
  // Closed before the assertion below, which would otherwise leave the ticking task going after a
  // failure.
  timer.Close();
  ASSERT_TRUE(ran);
  std::lock_guard lock(mu);
  // The fourth run is due twelve ticks after the count the add met. The
  // next tick may come at once and a late one may be caught up with the
  // one after it, but the ten after those keep to the interval.
  EXPECT_GE(at[3] - added, 90ms);
}

TEST(DefaultTimer, RunsThePackageForms) {
  Runs once, repeated, singleton;
  // With the default 100ms tick, 50 / 100 rounds down to 0 and is raised to one tick.
  ytimer::SetTimeout(kCtx, 50ms, once.Job());
  const ytimer::Entry e = ytimer::Add(kCtx, 100ms, repeated.Job());
  // Passes a plain count of nanoseconds where the calls around it pass std::chrono durations, so
  // both sets of overloads are used.
  const ytimer::Entry s = ytimer::AddSingleton(kCtx, 100 * kMs, singleton.Job());
  const ytimer::Entry o = ytimer::AddOnce(kCtx, 100ms, [](const rt::Context&) { ytimer::Exit(); });
  EXPECT_TRUE(s.IsSingleton());
  // The repeated entries may have run more often by the time this looks, so they have only a lower
  // bound.
  EXPECT_TRUE(testutil::WaitFor([&] { return once() == 1 && repeated() >= 2 && singleton() >= 2; }));
  EXPECT_TRUE(testutil::WaitFor([&] { return o.Status() == StatusClosed; }));
  // The default timer outlives the test, so its unlimited entries have to be closed or they would
  // go on running during later tests.
  e.Close();
  s.Close();
  EXPECT_EQ(once(), 1);
}

// Reads the default interval with the child's environment.
TEST(DefaultOptions, Child) {
  if (!testutil::InChild("DefaultOptions.Child")) GTEST_SKIP() << "runs as a child of DefaultOptions.ReadsTheOption";
  const std::string want = rt::Getenv("YTIMER_WANT");
  // The same expected text serves both outcomes: the interval in nanoseconds when the options are
  // read, or the error's message when reading them panics. A case that takes the wrong branch
  // fails on the comparison.
  try {
    const ytimer::TimerOptions o = ytimer::DefaultOptions();
    EXPECT_EQ(std::to_string(std::int64_t{o.Interval}), want);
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
  // The option is in milliseconds and the result in nanoseconds: 25 gives 25000000, and the
  // default of 100 gives 100000000.
  const std::vector<Case> cases = {
      {"-YX_YTIMER_INTERVAL", "100000000"},
      {"YX_YTIMER_INTERVAL=25", "25000000"},
      {"YX_YTIMER_INTERVAL=abc",
       "error converting string \"abc\" to int number: strconv.Atoi: parsing \"abc\": invalid syntax"},
      {"YX_YTIMER_INTERVAL=", "error converting string \"\" to int number: strconv.Atoi: parsing \"\": invalid syntax"},
      {"YX_YTIMER_INTERVAL=0", "invalid yx.ytimer.interval \"0\": a tick must be above 0 milliseconds"},
  };
  // The option is read once per process, so each setting needs a child of its own.
  for (const Case& c : cases) {
    const testutil::ChildRun run = testutil::RunThisTestInChild("DefaultOptions.Child", {c.env, "YTIMER_WANT=" + c.want});
    EXPECT_EQ(run.status, 0) << c.env << "\n" << run.output;
  }
  // The command line comes before the environment.
  const testutil::ChildRun run = testutil::RunThisTestInChild(
      "DefaultOptions.Child", {"YX_YTIMER_INTERVAL=25", "YTIMER_WANT=30000000"}, {"--yx.ytimer.interval=30"});
  // The child expects 30000000, from the flag; had the environment won, it would have found
  // 25000000 and failed.
  EXPECT_EQ(run.status, 0) << run.output;
}

}  // namespace
