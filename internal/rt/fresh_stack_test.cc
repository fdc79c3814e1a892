#include "internal/rt/fresh_stack.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// One frame per level, with a buffer that makes each frame large.
int Descend(int& level, int remaining) {
  rt::StackDepth depth(level);
  volatile char pad[512] = {};
  if (remaining == 0) return pad[0];
  if (depth.Fresh()) {
    int result = 0;
    rt::OnFreshStack([&] { result = Descend(level, remaining - 1); });
    return result + 1;
  }
  return Descend(level, remaining - 1) + 1 + pad[1];
}

TEST(FreshStack, RecursionDeeperThanOneStackCompletes) {
  int level = 0;
  // 200000 frames of over half a kilobyte: far beyond a thread's 8 MiB.
  EXPECT_EQ(Descend(level, 200000), 200000);
  EXPECT_EQ(level, 0);
}

TEST(FreshStack, ExceptionsReachTheCaller) {
  EXPECT_THROW(rt::OnFreshStack([] { throw std::runtime_error("deep"); }), std::runtime_error);
}

}  // namespace
