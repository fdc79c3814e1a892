#include "database/yredis/yredis.h"

#include <gtest/gtest.h>

namespace {

TEST(Init, LeavesBothMapsEmptyAndSafeForTasks) {
  yredis::Init();
  yredis::Init();
  EXPECT_TRUE(yredis::Configs().IsEmpty());
  EXPECT_TRUE(yredis::Instances().IsEmpty());
  EXPECT_NE(&yredis::Configs(), &yredis::Instances());
  EXPECT_NE(yredis::MissingAdapterMessage().find("redis adapter is not set"), std::string_view::npos);
}

}  // namespace
