/*
 * Tests the child runner with a test that is its own child. Cases sets variables in this process
 * and starts Child once for each case, with TESTUTIL_CASE choosing what it does; the exit status
 * and the output come back for comparison. Further tests provoke the runner's own failures and
 * check the polling of WaitFor.
 */
#include "internal/testutil/testutil.h"

#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "internal/rt/env.h"

namespace {

using ::testing::HasSubstr;

// Must stay equal to the suite and name of the test below, since it serves as filter and as
// marker.
constexpr const char* kChild = "RunThisTestInChild.Child";

// Runs in a child process; TESTUTIL_CASE says what it does.
TEST(RunThisTestInChild, Child) {
  // In an ordinary run of the whole binary this test has nothing to do.
  if (!testutil::InChild(kChild)) GTEST_SKIP() << "runs as a child of RunThisTestInChild.Cases";
  const std::string what = rt::Getenv("TESTUTIL_CASE");
  if (what == "environment and arguments") {
    EXPECT_EQ(rt::LookupEnv("TESTUTIL_KEPT"), std::optional<std::string>("kept"));
    EXPECT_EQ(rt::LookupEnv("TESTUTIL_REMOVED"), std::nullopt);
    EXPECT_EQ(rt::LookupEnv("TESTUTIL_REPLACED"), std::optional<std::string>("new"));
    EXPECT_EQ(rt::LookupEnv("TESTUTIL_ADDED"), std::optional<std::string>("a=b c"));
    EXPECT_EQ(rt::LookupEnv("TESTUTIL_EMPTY"), std::optional<std::string>(""));
    // This variable and the next get the same two changes in opposite order, which shows that the
    // last one wins.
    EXPECT_EQ(rt::LookupEnv("TESTUTIL_SET_THEN_REMOVED"), std::nullopt);
    EXPECT_EQ(rt::LookupEnv("TESTUTIL_REMOVED_THEN_SET"), std::optional<std::string>("2"));
    EXPECT_EQ(rt::LookupEnv("GTEST_TOTAL_SHARDS"), std::nullopt);
    EXPECT_FALSE(testutil::InChild("RunThisTestInChild.Cases"));
    const rt::Strings& args = rt::ProcessArgs();
    ASSERT_GE(args.Len(), 1u);
    // The first argument is the program itself. The blank in "a b" and the empty argument show
    // that arguments arrive whole, with no shell splitting them.
    EXPECT_EQ(std::vector<std::string>(args.begin() + 1, args.end()),
              (std::vector<std::string>{"--gtest_filter=RunThisTestInChild.Child", "a b", "", "--x=1"}));
  } else if (what == "exit code") {
    std::fputs("to stdout\n", stdout);
    // _Exit does not flush stdio buffers, so without this the text would be lost. It also puts
    // this line ahead of the one on stderr.
    std::fflush(stdout);
    std::fputs("to stderr\n", stderr);
    std::fflush(stderr);
    std::_Exit(3);
  } else if (what == "signal") {
    std::raise(SIGKILL);
  } else if (what == "failure") {
    ADD_FAILURE() << "the child failed here";
  } else {
    FAIL() << "unknown case " << what;
  }
}

TEST(RunThisTestInChild, Cases) {
  // The child must see these as they are here unless a change says otherwise.
  rt::Setenv("TESTUTIL_KEPT", "kept");
  rt::Setenv("TESTUTIL_REMOVED", "x");
  rt::Setenv("TESTUTIL_REPLACED", "old");
  rt::Setenv("TESTUTIL_SET_THEN_REMOVED", "old");
  // Left to the child, these would make it run no test at all.
  rt::Setenv("GTEST_TOTAL_SHARDS", "2");
  // With two shards, the single test the filter selects falls to shard 0, so shard 1 would have
  // none.
  rt::Setenv("GTEST_SHARD_INDEX", "1");
  struct Case {
    std::string name;
    std::vector<std::string> env;
    std::vector<std::string> args;
    int status;
    std::vector<std::string> output;  // parts the output must contain
  };
  const Case cases[] = {
      {"environment and arguments",
       {"-TESTUTIL_REMOVED", "TESTUTIL_REPLACED=new", "TESTUTIL_ADDED=a=b c", "TESTUTIL_EMPTY=",
        "TESTUTIL_SET_THEN_REMOVED=1", "-TESTUTIL_SET_THEN_REMOVED", "-TESTUTIL_REMOVED_THEN_SET",
        "TESTUTIL_REMOVED_THEN_SET=2"},
       {"a b", "", "--x=1"},
       0,
       {"[       OK ] RunThisTestInChild.Child"}},
      {"exit code", {}, {}, 3, {"to stdout\n", "to stderr\n"}},
      {"signal", {}, {}, 128 + SIGKILL, {}},
      {"failure", {}, {}, 1, {"the child failed here", "[  FAILED  ] RunThisTestInChild.Child"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> env = c.env;
    // Each case's name is also the command the child reads, so renaming a case means changing
    // Child too.
    env.push_back("TESTUTIL_CASE=" + c.name);
    const testutil::ChildRun run = testutil::RunThisTestInChild(kChild, env, c.args);
    EXPECT_EQ(run.status, c.status) << run.output;
    for (const std::string& part : c.output) EXPECT_THAT(run.output, HasSubstr(part));
  }
  for (const char* name : {"TESTUTIL_KEPT", "TESTUTIL_REMOVED", "TESTUTIL_REPLACED", "TESTUTIL_SET_THEN_REMOVED",
                           "GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX"}) {
    // Later tests, and the children they start, should not inherit these.
    rt::Unsetenv(name);
  }
}

TEST(RunThisTestInChild, ATestTheChildDoesNotRunIsAFailure) {
  // The macro takes the expected failure out of this test's result and passes only if exactly one
  // such failure, with this text, occurred.
  EXPECT_NONFATAL_FAILURE(testutil::RunThisTestInChild("RunThisTestInChild.NoSuchTest", {}),
                          "did not run RunThisTestInChild.NoSuchTest");
}

TEST(RunThisTestInChild, MalformedEnvironmentChangeIsAFailure) {
  // The change is refused before any process is started.
  EXPECT_NONFATAL_FAILURE(testutil::RunThisTestInChild(kChild, {"TESTUTIL_NO_VALUE"}), "neither NAME=value nor -NAME");
}

TEST(WaitFor, TellsWhetherTheConditionCameTrueBeforeTheLimit) {
  using namespace std::chrono_literals;
  int calls = 0;
  EXPECT_TRUE(testutil::WaitFor([&] { return ++calls == 3; }));
  // Two false answers and one true: the condition is not asked again once it holds.
  EXPECT_EQ(calls, 3);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(testutil::WaitFor([] { return false; }, 20ms));
  // The start is taken before the call, so the time measured covers at least the full limit.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 20ms);
}

}  // namespace
