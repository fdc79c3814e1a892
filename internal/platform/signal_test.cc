/*
 * Sends real signals to the test's own process and checks what the receivers give. Receives that
 * expect a signal are bounded by Generous, so a lost one fails the test instead of hanging it. The
 * default effect of SIGTERM would end the test run, so StopGivesTheDefaultBack has StoppedChild
 * run in a child process and judges its status and output.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "internal/platform/platform.h"
#include "internal/rt/context.h"
#include "internal/testutil/testutil.h"

namespace {

using platform::Signal;

// A bound no delivery on a loaded machine comes near; a receive that waits
// this long has failed.
rt::Context Generous() { return rt::WithTimeout(rt::Background(), std::chrono::seconds(60)).first; }

void Send(int number) { ASSERT_EQ(::kill(::getpid(), number), 0); }

TEST(Notify, EachSignalArrivesAsAValue) {
  platform::SignalReceiver all = platform::Notify({Signal::Interrupt, Signal::Terminate, Signal::Hangup});
  platform::SignalReceiver terminate_only = platform::Notify({Signal::Terminate});
  struct Case {
    int number;
    Signal want;
  };
  const Case cases[] = {{SIGINT, Signal::Interrupt}, {SIGHUP, Signal::Hangup}, {SIGTERM, Signal::Terminate}};
  for (const Case& c : cases) {
    // Each signal is received before the next is sent, so the order is fixed.
    Send(c.number);
    EXPECT_EQ(all.Receive(Generous()), c.want) << c.number;
  }
  // Had SIGINT or SIGHUP reached this receiver, it would come out here ahead of Terminate.
  EXPECT_EQ(terminate_only.Receive(Generous()), Signal::Terminate) << "it was subscribed to nothing else";
}

TEST(Notify, ReceiveEndsWithTheContextOrTheStop) {
  platform::SignalReceiver signals = platform::Notify({Signal::Hangup});
  auto [done, cancel_done] = rt::WithCancel(rt::Background());
  cancel_done();
  EXPECT_EQ(signals.Receive(done), std::nullopt);

  auto [ctx, cancel] = rt::WithCancel(rt::Background());
  // The cancel may come before or during the wait; both must end it.
  std::thread canceller([cancel = cancel] { cancel(); });
  EXPECT_EQ(signals.Receive(ctx), std::nullopt);
  canceller.join();

  std::thread stopper([&signals] { signals.Stop(); });
  EXPECT_EQ(signals.Receive(Generous()), std::nullopt);
  stopper.join();
  EXPECT_EQ(signals.Receive(), std::nullopt) << "a stopped receiver receives nothing";
}

TEST(Notify, StoppedChild) {
  if (!testutil::InChild("Notify.StoppedChild")) GTEST_SKIP() << "runs as a child of Notify.StopGivesTheDefaultBack";
  {
    platform::SignalReceiver first = platform::Notify({Signal::Terminate});
    // An empty list asks for the default set, which includes Terminate.
    platform::SignalReceiver second = platform::Notify({});
    first.Stop();
    Send(SIGTERM);
    EXPECT_EQ(second.Receive(Generous()), Signal::Terminate) << "the other receiver still holds it";
  }
  // Both receivers are gone by now, second through the end of its scope, so the earlier
  // disposition is back.
  Send(SIGTERM);
  // The default disposition ends the process; nothing may come after it.
  std::this_thread::sleep_for(std::chrono::seconds(60));
  std::puts("still running");
}

TEST(Notify, StopGivesTheDefaultBack) {
  const testutil::ChildRun run = testutil::RunThisTestInChild("Notify.StoppedChild", {});
  // With SIGTERM at 15 the status is 143.
  EXPECT_EQ(run.status, 128 + SIGTERM) << run.output;
  EXPECT_EQ(run.output.find("still running"), std::string::npos) << run.output;
}

}  // namespace
