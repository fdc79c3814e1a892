#include "debug/ydebug/ydebug.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

// Defined in caller_relay_test.cc.
ydebug::CallerInfo RelayCaller(const rt::Strings& filters, int skip);

namespace {

using ::testing::EndsWith;
using ::testing::Not;

// This file's name begins like the package's own sources, so its frames are
// filtered: the search passes over this test's body.
TEST(YdebugFilter, FramesOfThePackagesOwnFilesAreFiltered) {
  EXPECT_THAT(RelayCaller({}, 0).path, EndsWith("/debug/ydebug/caller_relay_test.cc"));
  EXPECT_THAT(RelayCaller({}, 1).path, Not(EndsWith("/debug/ydebug/ydebug_test.cc")));
}

}  // namespace
