// Running one test of this test binary again in a child process. Packages
// that read their state once per process (the environment, the command line)
// are tested this way: the parent test starts the child with the environment
// and arguments of a case and checks how it ended and what it printed, and
// the child test does its work only when it runs as that child:
//
//   TEST(Mode, Child) {
//     if (!testutil::InChild("Mode.Child")) GTEST_SKIP() << "runs as a child of Mode.Decision";
//     ...
//   }
//   TEST(Mode, Decision) {
//     const testutil::ChildRun run = testutil::RunThisTestInChild("Mode.Child", {"YX_YMODE=testing"});
//     EXPECT_EQ(run.status, 0) << run.output;
//   }
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/rt/error.h"

namespace testutil {

struct ChildRun {
  // The child's exit code, or 128 plus the signal that ended it; -1 when it
  // could not be started.
  int status;
  // What the child wrote to its standard output and standard error, in the
  // order written.
  std::string output;
};

// Runs the test test_name ("Suite.Name") of this binary in a child process,
// with --gtest_filter=test_name followed by args on its command line, and
// waits for it. The child's environment is this process's environment
// without GoogleTest's own variables (so that the child runs with
// GoogleTest's defaults: no sharding, no report file), changed by env in
// order: "NAME=value" sets a variable, "-NAME" removes it. Standard input is
// /dev/null. Adds a test failure when the child did not run the test, so a
// misspelt name cannot pass unnoticed.
ChildRun RunThisTestInChild(std::string_view test_name, const std::vector<std::string>& env,
                            const std::vector<std::string>& args = {});

// Whether this process is the child RunThisTestInChild started for test_name.
bool InChild(std::string_view test_name);

// The text of the framework panic that f raises ("%v" of its value), or ""
// when f returns.
std::string PanicText(const std::function<void()>& f);

// Polls done() every 2 ms until it holds or limit has passed; whether it
// held. Tests wait this way for what happens on other threads. The default
// limit is generous, so that a machine busy with other work does not fail
// the wait; it costs nothing when the condition comes true.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(30));

// The text of err, "<nil>" for no error: one value to compare, so that a
// failure shows which error came.
std::string ErrorText(const rt::error& err);

}  // namespace testutil
