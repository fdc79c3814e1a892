/*
 * Checks how the process ends by running one test of this program as a child and examining its
 * exit status and output from a parent test. The child tests call Exit and so cannot report
 * results themselves; outside a child run they skip.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <thread>
#include <vector>

#include "internal/platform/platform.h"
#include "internal/testutil/testutil.h"

namespace {

// Says so when a static object is destroyed.
struct Telltale {
  ~Telltale() {
    std::fputs("static destroyed\n", stdout);
    std::fflush(stdout);
  }
};

TEST(Exit, Child) {
  if (!testutil::InChild("Exit.Child")) GTEST_SKIP() << "runs as a child of Exit.FlushesThenEndsWithoutDestructors";
  static Telltale telltale;
  platform::OnExit([] { std::fputs("<first registered>", stdout); });
  platform::OnExit([] { std::fputs("<second registered>", stdout); });
  // Standard output is a pipe, so this stays in the stream's buffer.
  std::fputs("<buffered>", stdout);
  // Exit has to run the two functions in reverse and then flush, giving buffered, second, first in
  // the output.
  platform::Exit(3);
}

TEST(Exit, FlushesThenEndsWithoutDestructors) {
  const testutil::ChildRun run = testutil::RunThisTestInChild("Exit.Child", {});
  EXPECT_EQ(run.status, 3) << run.output;
  EXPECT_NE(run.output.find("<buffered><second registered><first registered>"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("static destroyed"), std::string::npos) << run.output;
  // The test framework prints this mark once a test body returns, so its absence shows that Exit
  // did not.
  EXPECT_EQ(run.output.find("[       OK ]"), std::string::npos) << "the test never returned:\n" << run.output;
}

TEST(Exit, RacingChild) {
  if (!testutil::InChild("Exit.RacingChild")) GTEST_SKIP() << "runs as a child of Exit.ManyCallersFlushOnce";
  platform::OnExit([] { std::fputs("<flushed>", stdout); });
  std::vector<std::thread> callers;
  // One caller runs the registered function; the others block inside Exit, so the joins below do
  // not complete before the process ends.
  for (int i = 0; i < 4; ++i) callers.emplace_back([] { platform::Exit(7); });
  for (std::thread& t : callers) t.join();
}

TEST(Exit, ManyCallersFlushOnce) {
  const testutil::ChildRun run = testutil::RunThisTestInChild("Exit.RacingChild", {});
  EXPECT_EQ(run.status, 7) << run.output;
  const auto first = run.output.find("<flushed>");
  ASSERT_NE(first, std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("<flushed>", first + 1), std::string::npos) << run.output;
}

}  // namespace
