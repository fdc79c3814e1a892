/*
 * Compares the start values with literals, so a changed method, message or error code shows up
 * here.
 */
#include "net/yhttp/yhttp.h"

#include <gtest/gtest.h>

#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"

namespace {

TEST(StartState, MethodsHeadersAndTheJsonError) {
  EXPECT_EQ(yhttp::SupportedMethods(), (std::set<std::string, std::less<>>{"CONNECT", "DELETE", "GET", "HEAD", "OPTIONS",
                                                                          "PATCH", "POST", "PUT", "TRACE"}));
  // The size catches an added or lost header; the next check names just one of the eight.
  EXPECT_EQ(yhttp::DefaultAllowHeaders().size(), 8u);
  EXPECT_TRUE(yhttp::DefaultAllowHeaders().contains("X-Requested-With"));
  EXPECT_EQ(yhttp::ErrNeedJsonBody()->Error(), "the request body content should be JSON format");
  EXPECT_EQ(yerror::Code(yhttp::ErrNeedJsonBody()), ycode::CodeInvalidRequest);
}

}  // namespace
