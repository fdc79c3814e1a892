/*
 * Checks the environment functions against fixed entry lists and against the real environment of
 * the process. Lists are compared after Sorted, because the functions promise no order. The tests
 * that set a variable of the process unset it again, since the other tests of the program share
 * that environment.
 */
#include "os/yenv/yenv.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "internal/rt/env.h"
#include "internal/rt/panic.h"

namespace {

std::vector<std::string> Sorted(const rt::Strings& entries) {
  std::vector<std::string> v = entries.ToVector();
  std::sort(v.begin(), v.end());
  return v;
}

TEST(Filter, KeepsTheLastEntryOfEachExactName) {
  EXPECT_EQ(Sorted(yenv::Filter({"A=1", "B=2", "A=3", "noequals", "a=4"})),
            (std::vector<std::string>{"A=3", "B=2", "a=4"}));
  // The first "=" opens both entries that begin with it, so each has the empty name and the later
  // one wins.
  EXPECT_EQ(Sorted(yenv::Filter({"=C:=C:\\x", "=D:=D:\\y", "K=v=w"})), (std::vector<std::string>{"=D:=D:\\y", "K=v=w"}));
  EXPECT_TRUE(yenv::Filter({}).Empty());
}

TEST(MapFromEnv, SplitsAtTheFirstEquals) {
  const yenv::EnvMap m = yenv::MapFromEnv({"K=v=w", "E=", "=hidden", "skipped"});
  // The three names are "K", "E" and the empty one.
  EXPECT_EQ(m.Len(), 3u);
  EXPECT_EQ(m.Get("K"), "v=w");
  EXPECT_EQ(m.Get(""), "hidden");
  EXPECT_TRUE(m.Contains("E"));
}

TEST(Get, TellsEmptyFromUnset) {
  rt::Setenv("YX_YENV_EMPTY", "");
  rt::Unsetenv("YX_YENV_UNSET");
  // A variable set to empty text counts as set, so the default is not used.
  EXPECT_EQ(yenv::Get("YX_YENV_EMPTY", "default")->Val(), rt::Any(std::string()));
  EXPECT_EQ(yenv::Get("YX_YENV_UNSET", "default")->Val(), rt::Any("default"));
  EXPECT_TRUE(yenv::Get("YX_YENV_UNSET").IsNil());  // no Var at all
  EXPECT_TRUE(yenv::Get("YX_YENV_UNSET", nullptr)->IsNil());  // a Var of the nil default
  EXPECT_EQ(yenv::Map().Get("YX_YENV_EMPTY"), "");
  EXPECT_TRUE(yenv::Map().Contains("YX_YENV_EMPTY"));
  rt::Unsetenv("YX_YENV_EMPTY");
}

TEST(Set, ChangesTheProcessOrSaysWhyNot) {
  EXPECT_EQ(yenv::Set("YX_YENV_SET", "v"), nullptr);
  EXPECT_EQ(rt::Getenv("YX_YENV_SET"), "v");
  rt::Unsetenv("YX_YENV_SET");
  const rt::error err = yenv::Set("A=B", "v");
  ASSERT_NE(err, nullptr);
  EXPECT_EQ(err->Error(), "set environment key-value failed with key \"A=B\", value \"v\": invalid argument");
  EXPECT_NE(yenv::Set("", "v"), nullptr);
  EXPECT_THROW(yenv::MustSet("", "v"), rt::Panic);
}

}  // namespace
