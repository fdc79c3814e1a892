/*
 * Checks the exact lines the debug log writes and the settings that turn it on. Switch starts this
 * program again for each setting, with INTLOG_WANT telling the child what to expect, and Child
 * then does the checks in that process. Output is caught at descriptor level in a temporary file
 * and matched against a pattern, since the time varies and the caller depends on the stack.
 */
#include "internal/intlog/intlog.h"

#include "debug/ydebug/ydebug.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <re2/re2.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "internal/rt/env.h"
#include "internal/testutil/testutil.h"

namespace {

// What f writes to file descriptor 1.
template <class F>
std::string CaptureStdout(F f) {
  // Text still in stdio's buffer must go out first, or it could end up in the captured file.
  std::fflush(stdout);
  char path[] = "/tmp/intlog_test_XXXXXX";
  const int fd = mkstemp(path);
  // The log writes to descriptor 1 itself, so the descriptor is swapped for the file; the copy
  // kept here brings the real output back.
  const int saved = dup(STDOUT_FILENO);
  dup2(fd, STDOUT_FILENO);
  f();
  dup2(saved, STDOUT_FILENO);
  close(saved);
  close(fd);
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  unlink(path);
  return ss.str();
}

// Every frame of this file is filtered out as a frame of the log package
// itself, so the caller the log names is the first frame outside it, the
// same one the caller search finds from here. There may be none: the test
// framework's frames have no file information, and the C library's start-up
// frames are left out.
const ydebug::CallerInfo& OuterCaller() {
  static const ydebug::CallerInfo c = ydebug::CallerWithFilter({"/internal/intlog"});
  return c;
}

bool HasOuterCaller() { return !OuterCaller().path.empty(); }

std::string LineHead() {
  const std::string& path = OuterCaller().path;
  // With no outer caller the log prints "." for the file, and the pattern expects the same.
  const std::string base = HasOuterCaller() ? path.substr(path.rfind('/') + 1) : ".";
  return R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3} \[INTE\] )" +
         RE2::QuoteMeta(base + ":" + std::to_string(OuterCaller().line)) + " ";
}

// Runs in a child process: the switch is read once per process.
TEST(Intlog, Child) {
  // In a normal run of the whole program this test has no settings to check, so it is skipped.
  if (!testutil::InChild("Intlog.Child")) GTEST_SKIP() << "runs as a child of Intlog.Switch";
  const std::string want = rt::Getenv("INTLOG_WANT");
  const rt::Context ctx;
  bool called = false;
  // If the filter let this package's own frames through, the expected line heads below would be
  // built from the wrong caller.
  ASSERT_EQ(OuterCaller().path.find("/internal/intlog"), std::string::npos);

  if (want == "off") {
    const std::string out = CaptureStdout([&] {
      intlog::Print(ctx, "a", 1);
      intlog::Printf(ctx, "%d", 1);
      intlog::Errorf(ctx, "%d", 1);
      intlog::PrintFunc(ctx, [&] { called = true; return std::string("x"); });
    });
    EXPECT_EQ(out, "");
    EXPECT_FALSE(called) << "PrintFunc must not call its function while the log is off";
    return;
  }

  // A blank goes between 1 and 2 alone, because its other neighbours are texts.
  std::string out = CaptureStdout([&] { intlog::Print(ctx, "a", 1, 2, "b"); });
  EXPECT_TRUE(RE2::FullMatch(out, LineHead() + "a1 2b\n")) << out;

  rt::SpanContext span;
  // Multiplying by 17 doubles the hex digit: 1 gives 0x11, 10 gives 0xaa and 15 gives 0xff, so a
  // swapped or lost half byte would show.
  for (int i = 0; i < 16; ++i) span.trace_id[i] = static_cast<uint8_t>(i * 17);
  out = CaptureStdout([&] { intlog::Printf(rt::ContextWithSpan(ctx, span), "n=%d", 7); });
  EXPECT_TRUE(RE2::FullMatch(out, LineHead() + R"(\{00112233445566778899aabbccddeeff\} n=7\n)")) << out;

  // A span whose trace id is all zero must leave no braces in the line.
  out = CaptureStdout([&] { intlog::Printf(rt::ContextWithSpan(ctx, rt::SpanContext{}), "zero"); });
  EXPECT_TRUE(RE2::FullMatch(out, LineHead() + "zero\n")) << out;

  out = CaptureStdout([&] {
    intlog::PrintFunc(ctx, [&] { called = true; return std::string(); });
  });
  EXPECT_TRUE(called);
  EXPECT_EQ(out, "") << "an empty text writes nothing";
  out = CaptureStdout([&] { intlog::PrintFunc(ctx, [] { return std::string("lazy"); }); });
  EXPECT_TRUE(RE2::FullMatch(out, LineHead() + "lazy\n")) << out;

  out = CaptureStdout([&] { intlog::Errorf(ctx, "failed: %s", "disk"); });
  const std::string first_frame = "1.  " + OuterCaller().function + "\n    " + OuterCaller().path +
                                  ":" + std::to_string(OuterCaller().line) + "\n";
  // The first frame is matched exactly; (?s) then lets the dot run over line ends, so the
  // remaining frames may be anything. Without an outer caller nothing may follow the heading.
  const std::string stack = HasOuterCaller() ? RE2::QuoteMeta(first_frame) + R"((?s).*)" : "";
  EXPECT_TRUE(RE2::FullMatch(out, LineHead() + "failed: disk\nCaller Stack:\n" + stack)) << out;
  EXPECT_EQ(out.find("/internal/intlog/"), std::string::npos) << out;
}

TEST(Intlog, Switch) {
  struct Case {
    std::string env;
    std::string args;
    bool on;
  };
  // Empty, 0 and lower-case false mean off, while FALSE in capitals means on. The last two rows
  // show the argument winning over the environment, in both directions.
  const Case cases[] = {
      {"-YX_DEBUG", "", false},
      {"YX_DEBUG=", "", false},
      {"YX_DEBUG=0", "", false},
      {"YX_DEBUG=false", "", false},
      {"YX_DEBUG=true", "", true},
      {"YX_DEBUG=1", "", true},
      {"YX_DEBUG=yes", "", true},
      {"YX_DEBUG=FALSE", "", true},
      {"YX_DEBUG=0", "--yx.debug=1", true},
      {"YX_DEBUG=1", "--yx.debug=false", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.env + " " + c.args);
    std::vector<std::string> args;
    if (!c.args.empty()) args.push_back(c.args);
    // The child learns the expected state from its environment, so it need not work out the switch
    // itself.
    const std::vector<std::string> env = {c.env, std::string("INTLOG_WANT=") + (c.on ? "on" : "off")};
    const testutil::ChildRun run = testutil::RunThisTestInChild("Intlog.Child", env, args);
    EXPECT_EQ(run.status, 0) << run.output;
  }
}

}  // namespace
