/*
 * Checks the disabled error's text and code, and builds the expected folder from yfile::Temp so
 * that the test holds wherever the temporary folder lies.
 */
#include "net/ysession/ysession.h"

#include <gtest/gtest.h>

#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "os/yfile/yfile.h"

namespace {

TEST(StartState, TheDisabledErrorAndTheSessionFolder) {
  EXPECT_EQ(ysession::ErrorDisabled()->Error(), "this feature is disabled in this storage");
  EXPECT_EQ(yerror::Code(ysession::ErrorDisabled()), ycode::CodeNotSupported);
  EXPECT_EQ(ysession::DefaultStorageFilePath(), yfile::Join(yfile::Temp(), "ysessions"));
}

}  // namespace
