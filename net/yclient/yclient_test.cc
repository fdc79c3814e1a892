/*
 * Pins the agent text to a literal version, which must change together with ybuild::kVersion.
 */
#include "net/yclient/yclient.h"

#include <gtest/gtest.h>

#include "net/yipv4/yipv4.h"

namespace {

TEST(DefaultUserAgent, NamesTheVersionAndTheHost) {
  EXPECT_EQ(yclient::DefaultUserAgent(), "YClient v2.5.0 at " + yipv4::HostName());
  EXPECT_FALSE(yipv4::HostName().empty());
}

}  // namespace
