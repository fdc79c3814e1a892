#include "cmd/yx/yxcmd/yxcmd.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cmd/yx/internal/utility/allyes/allyes.h"
#include "internal/testutil/testutil.h"
#include "os/yctx/yctx.h"

namespace {

using ::testing::HasSubstr;

// The entry's run, as main runs it, with the all-yes variable given a name
// that the environment refuses.
TEST(Run, ErrorPanicChild) {
  if (!testutil::InChild("Run.ErrorPanicChild")) GTEST_SKIP() << "runs as a child of Run.ErrorPanicEndsWithStatusOne";
  allyes::detail::initEnvName = "YX_CLI=ALL_YES";
  auto [command, err] = yxcmd::GetCommand(yctx::GetInitCtx());
  ASSERT_EQ(err, nullptr);
  command->Run(yctx::GetInitCtx());
}

TEST(Run, ErrorPanicEndsWithStatusOne) {
  const testutil::ChildRun run = testutil::RunThisTestInChild("Run.ErrorPanicChild", {"HOME=/nonexistent/yx-test-home"}, {"-y"});
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_THAT(run.output, HasSubstr("YX_CLI=ALL_YES"));
}

}  // namespace
