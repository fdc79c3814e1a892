/*
 * Checks caller lookup and stack texts against line numbers taken with __LINE__ at the very place
 * of the call. Some calls go straight to ydebug; others pass through the relay functions of a
 * second source file, which gives the tests a known frame to filter by file name or to step over
 * with skip. The relay stores its own line in relay_line just before calling, so that value is
 * valid only after a relay call.
 */
#include "debug/ydebug/ydebug.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "internal/rt/env.h"

// Defined in caller_relay_test.cc; relay_line is the line of their call.
extern int relay_line;
ydebug::CallerInfo RelayCaller(const rt::Strings& filters, int skip);
std::string RelayStack(const rt::Strings& filters, int skip);

namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// Files of this folder whose names begin with "ydebug" are filtered like the
// package's own sources, so these tests live in files named otherwise.
const std::string kThisFile = "/debug/ydebug/caller_test.cc";
const std::string kRelayFile = "/debug/ydebug/caller_relay_test.cc";

TEST(YdebugCaller, NamesTheCallingFrame) {
  // Both statements must stay on one source line, since the expected line is that of the call.
  const int line = __LINE__; const ydebug::CallerInfo c = ydebug::Caller();
  EXPECT_THAT(c.path, EndsWith(kThisFile));
  EXPECT_EQ(c.line, line);
  EXPECT_THAT(c.function, HasSubstr("YdebugCaller_NamesTheCallingFrame_Test::TestBody()"));
  EXPECT_THAT(ydebug::CallerFilePath(), EndsWith(kThisFile));
}

TEST(YdebugCaller, FiltersAndSkipCountFromTheFirstUnfilteredFrame) {
  struct Case {
    rt::Strings filters;
    int skip;
    bool in_relay;  // else: in this test's body
  };
  // Without a matching filter the first frame found is the relay's, and skip 1 moves on to the
  // test body. With the relay filtered out the body is already the first, so skip 0 reaches it.
  const Case cases[] = {
      {{}, 0, true},
      {{}, 1, false},
      {{"", "caller_relay_test"}, 0, false},  // empty filters filter nothing
      {{"no-such-file"}, 1, false},
  };
  for (const Case& c : cases) {
    const int line = __LINE__; const ydebug::CallerInfo got = RelayCaller(c.filters, c.skip);
    EXPECT_THAT(got.path, EndsWith(c.in_relay ? kRelayFile : kThisFile)) << c.skip;
    EXPECT_EQ(got.line, c.in_relay ? relay_line : line) << c.skip;
  }
}

TEST(YdebugCaller, NothingFoundGivesEmptyInfo) {
  // "/" occurs in every absolute path and so filters all frames. 5000 lies beyond the search limit
  // of 1000 frames, and 2147483647 would overflow an int once added to a depth above 0, so the sum
  // has to be made in a wider type and clamped.
  for (const auto& [filters, skip] :
       std::vector<std::pair<rt::Strings, int>>{{{"/"}, 0}, {{}, 5000}, {{}, 2147483647}}) {
    const ydebug::CallerInfo got = ydebug::CallerWithFilter(filters, skip);
    EXPECT_EQ(got.function, "");
    EXPECT_EQ(got.path, "");
    EXPECT_EQ(got.line, -1);
    EXPECT_EQ(ydebug::StackWithFilters(filters, skip), "") << skip;
  }
  EXPECT_EQ(ydebug::StackWithFilter("/"), "");
}

int recurse_line = 0;

// Recurse(10) puts 11 frames on the stack, for depths 10 down to 0, and the test counts on each
// level keeping its own. The two calls must stay on neighbouring lines, because the test takes the
// innermost one to be at recurse_line - 1.
[[gnu::noinline]] std::string Recurse(int depth) {
  if (depth == 0) return RelayStack({}, 0);
  recurse_line = __LINE__; std::string s = Recurse(depth - 1);
  return s;
}

TEST(YdebugStack, NumbersEveryUnfilteredFrame) {
  const int line = __LINE__; const std::string text = Recurse(10);
  const std::string self = std::string(YX_SOURCE_ROOT) + kThisFile;
  EXPECT_THAT(text, StartsWith("1.  RelayStack("));
  const std::string relay_at = kRelayFile + ":" + std::to_string(relay_line) + "\n";
  // Only the start of frame 1 is compared, so the exact comparison begins after its location line.
  const auto frame2 = text.find(relay_at);
  ASSERT_NE(frame2, std::string::npos) << text;
  std::string want;
  // Number 1 is the relay, 2 to 12 are the 11 levels of Recurse, and 13 is the test body. From 10
  // on one blank follows the dot instead of two.
  for (int n = 2; n <= 12; ++n) {
    const int at = n == 2 ? recurse_line - 1 : recurse_line;  // the innermost call made the stack text
    want += std::to_string(n) + "." + (n < 10 ? "  " : " ") + "(anonymous namespace)::Recurse(int)\n    " + self +
            ":" + std::to_string(at) + "\n";
  }
  want += "13. (anonymous namespace)::YdebugStack_NumbersEveryUnfilteredFrame_Test::TestBody()\n    " + self + ":" +
          std::to_string(line) + "\n";
  EXPECT_THAT(text.substr(frame2 + relay_at.size()), StartsWith(want));
}

TEST(YdebugStack, SkipAndFilterLeaveOutFrames) {
  // Matches a text whose frame number 1 is this test's body: numbers count the frames written, not
  // their depth on the stack.
  const auto starts_in_body = [](int line) {
    return StartsWith("1.  (anonymous namespace)::YdebugStack_SkipAndFilterLeaveOutFrames_Test::TestBody()\n    " +
                      std::string(YX_SOURCE_ROOT) + kThisFile + ":" + std::to_string(line) + "\n");
  };
  const int filtered_line = __LINE__; const std::string filtered = RelayStack({"caller_relay_test"}, 0);
  EXPECT_THAT(filtered, starts_in_body(filtered_line));
  const int skipped_line = __LINE__; const std::string skipped = RelayStack({}, 1);
  EXPECT_THAT(skipped, starts_in_body(skipped_line));
}

TEST(YdebugStack, LeavesOutTheToolchain) {
  if (!rt::Getenv("GOROOT").empty()) GTEST_SKIP() << "GOROOT names another tool-chain root";
  // The call goes through the standard library's function wrapper.
  const std::function<std::string()> call = [] { return RelayStack({}, 0); };
  const std::string text = call();
  EXPECT_THAT(text, HasSubstr(kRelayFile));
  EXPECT_THAT(text, HasSubstr("YdebugStack_LeavesOutTheToolchain_Test::TestBody()"));
  // The wrapper's own frames lie in the library headers under this path; the frames on both sides
  // of them must remain.
  EXPECT_THAT(text, Not(HasSubstr("/usr/include/c++/")));
}

}  // namespace
