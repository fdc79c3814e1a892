/*
 * Tests the helper from outside, because its effect is to skip or fail the very test that calls
 * it. Cases runs Child in a separate process with a chosen environment, then checks the exit
 * status and the output.
 */
#include "database/ysql/ysqltest/server_link.h"

#include <cstdio>

#include <gtest/gtest.h>

#include "internal/testutil/testutil.h"

namespace ysqltest {
namespace {

constexpr const char* kVariable = "YX_TEST_SERVER_LINK_PROBE";

// Run only as a child: prints what the helper gave, and reaches the end
// only when the helper let the test go on.
TEST(ServerLink, Child) {
  if (!testutil::InChild("ServerLink.Child")) GTEST_SKIP() << "runs as a child of ServerLink.Cases";
  const std::string link = ServerLink(kVariable);
  // The helper returns here even after a skip or failure, so the test has to stop itself.
  if (IsSkipped() || HasFailure()) return;
  std::printf("link=[%s]\n", link.c_str());
}

TEST(ServerLink, Cases) {
  struct Case {
    std::vector<std::string> env;
    int status;
    std::string printed;
  };
  const std::string set = std::string(kVariable) + "=u:p@tcp(127.0.0.1:1)/d";
  // The cases write a leading dash for a variable the child must not have.
  const std::string unset = std::string("-") + kVariable;
  const std::vector<Case> cases = {
      {{set, "-CI"}, 0, "link=[u:p@tcp(127.0.0.1:1)/d]"},
      {{set, "CI=true"}, 0, "link=[u:p@tcp(127.0.0.1:1)/d]"},
      {{unset, "-CI"}, 0, "[  SKIPPED ]"},
      {{unset, "CI=false"}, 0, "[  SKIPPED ]"},
      {{unset, "CI=true"}, 1, "YX_TEST_SERVER_LINK_PROBE is not set"},
      {{std::string(kVariable) + "=", "CI=true"}, 1, "[  FAILED  ]"},
  };
  for (const Case& c : cases) {
    const testutil::ChildRun run = testutil::RunThisTestInChild("ServerLink.Child", c.env);
    EXPECT_EQ(run.status, c.status) << c.env[0] << " " << c.env[1] << "\n" << run.output;
    // A skipped child also exits with 0, so only the printed text tells a skip from a pass.
    EXPECT_NE(run.output.find(c.printed), std::string::npos) << c.env[0] << " " << c.env[1] << "\n" << run.output;
  }
}

}  // namespace
}  // namespace ysqltest
