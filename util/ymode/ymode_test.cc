#include "util/ymode/ymode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/rt/env.h"
#include "internal/testutil/testutil.h"
#include "os/yproc/yproc.h"

namespace {

// What the mode is by path in this build: a release build is never in
// develop mode by path.
#ifdef NDEBUG
constexpr const char* kByPath = "product";
#else
constexpr const char* kByPath = "develop";
#endif

// Runs in a child process: the mode is decided once per process.
TEST(Mode, Child) {
  if (!testutil::InChild("Mode.Child")) GTEST_SKIP() << "runs as a child of Mode.Decision";
  const std::string want = rt::Getenv("YMODE_WANT");
  EXPECT_EQ(ymode::Mode(), want);
  EXPECT_EQ(ymode::IsDevelop(), want == "develop");
  EXPECT_EQ(&ymode::Mode(), &ymode::Mode());
}

TEST(Mode, Decision) {
  struct Case {
    std::string env;   // change to the child's environment
    std::string args;  // extra arguments of the child
    std::string want;
  };
  const Case cases[] = {
      {"YX_YMODE=testing", "", "testing"},
      {"YX_YMODE=", "", kByPath},  // empty means not given; the source file is here
      {"-YX_YMODE", "", kByPath},
      {"YX_YMODE=product", "--yx.ymode=custom", "custom"},
      {"YX_YMODE=Develop", "", "Develop"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.env + " " + c.args);
    std::vector<std::string> args;
    if (!c.args.empty()) args.push_back(c.args);
    const testutil::ChildRun run = testutil::RunThisTestInChild("Mode.Child", {c.env, "YMODE_WANT=" + c.want}, args);
    EXPECT_EQ(run.status, 0) << run.output;
  }
}

// The program is built where its source lies, as release: product unless
// the option says otherwise.
TEST(Mode, ReleaseBuildIsNeverDevelopByPath) {
  const std::string program = YMODE_RELEASE_PROGRAM;
  struct Case {
    std::string env;
    std::string want;
  } cases[] = {{"env -u YX_YMODE ", "product\n"}, {"YX_YMODE=develop ", "develop\n"}};
  for (const Case& c : cases) {
    auto [out, err] = yproc::ShellExec(rt::Background(), c.env + program);
    EXPECT_EQ(err, nullptr) << c.env;
    EXPECT_EQ(out, c.want) << c.env;
  }
}

}  // namespace
