#include "util/ymode/ymode.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

// Runs in a child process: the mode is decided once per process.
TEST(Mode, Child) {
  const char* want = std::getenv("YMODE_WANT");
  if (want == nullptr) GTEST_SKIP() << "runs as a child of Mode.Decision";
  EXPECT_EQ(ymode::Mode(), want);
  EXPECT_EQ(ymode::IsDevelop(), std::string(want) == "develop");
  EXPECT_EQ(&ymode::Mode(), &ymode::Mode());
}

TEST(Mode, Decision) {
  struct Case {
    std::string env;   // prefix of the child's command
    std::string args;  // extra arguments of the child
    std::string want;
  };
  const Case cases[] = {
      {"YX_YMODE=testing", "", "testing"},
      {"YX_YMODE=", "", "develop"},  // empty means not given; the source file is here
      {"env -u YX_YMODE", "", "develop"},
      {"YX_YMODE=product", "--yx.ymode=custom", "custom"},
      {"YX_YMODE=Develop", "", "Develop"},
  };
  for (const auto& c : cases) {
    const std::string cmd = c.env + " YMODE_WANT=" + c.want + " /proc/" + std::to_string(getpid()) +
                            "/exe --gtest_filter=Mode.Child " + c.args + " >/dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  }
}

}  // namespace
