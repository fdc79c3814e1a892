/*
 * Tests the environment wrappers on the real process environment, using variable names of their
 * own and removing them afterwards. It also compares the cached command line with the executable
 * path that Linux reports under /proc.
 */
#include "internal/rt/env.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <thread>
#include <vector>

namespace {

TEST(Env, SetLookupUnset) {
  rt::Unsetenv("YX_ENV_TEST");
  EXPECT_EQ(rt::LookupEnv("YX_ENV_TEST"), std::nullopt);
  EXPECT_EQ(rt::Getenv("YX_ENV_TEST"), "");

  // Set but empty must stay distinct from unset, which Getenv alone can't show.
  rt::Setenv("YX_ENV_TEST", "");
  EXPECT_EQ(rt::LookupEnv("YX_ENV_TEST"), std::optional<std::string>(""));

  rt::Setenv("YX_ENV_TEST", "a=b c");
  EXPECT_EQ(rt::Getenv("YX_ENV_TEST"), "a=b c");
  auto env = rt::Environ();
  EXPECT_NE(std::find(env.begin(), env.end(), "YX_ENV_TEST=a=b c"), env.end());

  rt::Unsetenv("YX_ENV_TEST");
  EXPECT_FALSE(rt::LookupEnv("YX_ENV_TEST").has_value());
  env = rt::Environ();
  // The "=" in the prefix keeps longer names that begin the same way from matching.
  EXPECT_EQ(std::find_if(env.begin(), env.end(),
                         [](const std::string& e) { return e.rfind("YX_ENV_TEST=", 0) == 0; }),
            env.end());
}

TEST(Env, ConcurrentWritersAndReaders) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([t] {
      // Eight threads share two names, so a read may see another thread's number; only presence is
      // asserted.
      const std::string name = "YX_ENV_RACE_" + std::to_string(t % 2);
      for (int i = 0; i < 500; ++i) {
        rt::Setenv(name, std::to_string(i));
        auto v = rt::LookupEnv(name);
        ASSERT_TRUE(v.has_value());
        rt::Environ();
      }
    });
  }
  for (auto& th : threads) th.join();
  rt::Unsetenv("YX_ENV_RACE_0");
  rt::Unsetenv("YX_ENV_RACE_1");
}

TEST(Env, ProcessArgsStartWithTheProgram) {
  const auto& args = rt::ProcessArgs();
  ASSERT_FALSE(args.Empty());
  char self[4096];
  // readlink adds no terminator, so the string below is built from the returned length.
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  const std::string exe(self, n);
  const std::string base = exe.substr(exe.rfind('/') + 1);
  // The program may have been started by a relative path, so only the file name is looked for.
  EXPECT_NE(args[0].find(base), std::string::npos) << args[0];
  EXPECT_EQ(&args, &rt::ProcessArgs());
}

}  // namespace
