/*
 * Checks the argument parser against a table of argument vectors, then the process-wide parse
 * state and the order in which option, environment and default are consulted. Tests that read the
 * state in this process first call Init with a non-empty list, which replaces what an earlier test
 * left. Parsing the real command line needs a state that is still empty, so that test runs in a
 * child process started by the last one.
 */
#include "internal/command/command.h"

#include <gtest/gtest.h>

#include "internal/rt/env.h"
#include "internal/testutil/testutil.h"

namespace {

using Options = std::map<std::string, std::string>;
using Args = std::vector<std::string>;

TEST(ParseUsingDefaultAlgorithm, ArgumentVectors) {
  struct Case {
    Args in;
    Args args;
    Options options;
  };
  // Each row is the input, the positional arguments and the options. In "--" the name needs at
  // least one character, so only one dash counts as prefix and the other becomes the name. In
  // "-k!x", "v" the name ends at "!" and no "=" follows, so the next argument wins over the rest
  // "!x". In "-k=", "v" the "=" settles the value as empty, and "v" stays positional.
  const Case cases[] = {
      {{"prog", "-a", "1", "--b=2", "c", "-d"}, {"prog", "c"}, {{"a", "1"}, {"b", "2"}, {"d", ""}}},
      {{"prog", "-a", "-b", "x"}, {"prog"}, {{"a", ""}, {"b", "x"}}},
      {{"-k=v"}, {}, {{"k", "v"}}},
      {{"--k=v"}, {}, {{"k", "v"}}},
      {{"-k", "v"}, {}, {{"k", "v"}}},
      {{"--name=a=b"}, {}, {{"name", "a=b"}}},
      {{"x", "-k"}, {"x"}, {{"k", ""}}},
      {{"-5"}, {}, {{"5", ""}}},
      {{"-k", "-5"}, {}, {{"k", ""}, {"5", ""}}},
      {{"-"}, {"-"}, {}},
      {{"--"}, {}, {{"-", ""}}},
      {{"---x"}, {}, {{"-x", ""}}},
      {{"-k", ""}, {}, {{"k", ""}}},
      {{"-k", "", "p"}, {"p"}, {{"k", ""}}},
      // A rest after the name is the value only when no next argument is taken.
      {{"-k!x"}, {}, {{"k", "!x"}}},
      {{"-k!x", "v"}, {}, {{"k", "v"}}},
      {{"-a.b_c?-d=1"}, {}, {{"a.b_c?-d", "1"}}},
      {{"-k=1", "-k=2"}, {}, {{"k", "2"}}},
      {{"-é"}, {"-é"}, {}},
      {{"-k=", "v"}, {"v"}, {{"k", ""}}},
      {{"plain", "a=b"}, {"plain", "a=b"}, {}},
      // Bytes that are not UTF-8 belong to the value like any other character.
      {{"-k=\xff\xfe"}, {}, {{"k", "\xff\xfe"}}},
      {{"-k\xc3", "v"}, {}, {{"k", "v"}}},
      {{"-k=a\xe9" "b", "v"}, {"v"}, {{"k", "a\xe9" "b"}}},
      {{"-\xff"}, {"-\xff"}, {}},
      {{"-k=a\nb"}, {"-k=a\nb"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.in));
    auto [args, options] = command::ParseUsingDefaultAlgorithm(c.in);
    EXPECT_EQ(args, c.args);
    EXPECT_EQ(options, c.options);
  }
}

TEST(Command, InitWithArgumentsReplacesTheState) {
  command::Init({"prog", "-a", "1", "pos"});
  command::Init({"prog2", "-b=2"});
  EXPECT_EQ(command::GetArgAll(), (Args{"prog2"}));
  EXPECT_EQ(command::GetOptAll(), (Options{{"b", "2"}}));
  EXPECT_TRUE(command::ContainsOpt("b"));
  EXPECT_FALSE(command::ContainsOpt("a"));
  EXPECT_EQ(command::GetOpt("b"), "2");
  EXPECT_EQ(command::GetOpt("a"), "");
  EXPECT_EQ(command::GetOpt("a", "def"), "def");
  // Init without arguments keeps a state that is already there.
  command::Init();
  EXPECT_EQ(command::GetArgAll(), (Args{"prog2"}));
}

TEST(Command, EmptyOptionValueCountsAsGiven) {
  command::Init({"prog", "-e"});
  EXPECT_TRUE(command::ContainsOpt("e"));
  EXPECT_EQ(command::GetOpt("e", "def"), "");
}

TEST(GetOptWithEnv, CommandLineThenEnvironmentThenDefault) {
  rt::Unsetenv("YX_TEST_OPT");
  // The lone positional keeps the state non-empty; otherwise the lookup would parse the test
  // binary's own command line.
  command::Init({"prog"});
  EXPECT_EQ(command::GetOptWithEnv("yx.test.opt"), "");
  EXPECT_EQ(command::GetOptWithEnv("yx.test.opt", "def"), "def");

  rt::Setenv("YX_TEST_OPT", "");
  EXPECT_EQ(command::GetOptWithEnv("yx.test.opt", "def"), "") << "a set but empty variable counts";
  rt::Setenv("YX_TEST_OPT", "env");
  EXPECT_EQ(command::GetOptWithEnv("yx.test.opt", "def"), "env");

  command::Init({"prog", "--yx.test.opt=cmd"});
  EXPECT_EQ(command::GetOptWithEnv("yx.test.opt", "def"), "cmd");
  // The variable still holds "env" here, so the empty result shows that the option beats both
  // environment and default.
  command::Init({"prog", "--yx.test.opt"});
  EXPECT_EQ(command::GetOptWithEnv("yx.test.opt", "def"), "") << "an empty option counts";
  rt::Unsetenv("YX_TEST_OPT");
}

TEST(GetOptWithEnv, KeyFormsAreNormalised) {
  rt::Setenv("YX_TEST_KEY", "env");
  command::Init({"prog", "-yx.test.key=cmd"});
  // "_" in the key and upper case both find the dotted lower-case option.
  for (const char* key : {"yx_test_key", "YX.TEST.KEY", "Yx_Test.key"}) {
    EXPECT_EQ(command::GetOptWithEnv(key), "cmd") << key;
  }
  // Drops the option, so both spellings must now lead to the variable YX_TEST_KEY.
  command::Init({"prog"});
  for (const char* key : {"yx_test_key", "yx.test.key"}) {
    EXPECT_EQ(command::GetOptWithEnv(key), "env") << key;
  }
  rt::Unsetenv("YX_TEST_KEY");
}

}  // namespace

namespace {

// Run in a child process of this test binary, whose parse state starts empty.
TEST(Command, InitWithoutArgumentsParsesTheProcessCommandLine) {
  if (!testutil::InChild("Command.InitWithoutArgumentsParsesTheProcessCommandLine")) {
    GTEST_SKIP() << "runs as a child of ProcessCommandLine";
  }
  // This first lookup triggers the parse; "a b" is a single argument, so its space survives.
  EXPECT_EQ(command::GetOpt("yx.child"), "a b");
  EXPECT_EQ(command::GetOpt("flag"), "");
  EXPECT_TRUE(command::ContainsOpt("flag"));
  const auto& args = command::GetArgAll();
  // Stops the test before args[1] could be read out of range.
  ASSERT_EQ(args.size(), 2u);
  EXPECT_EQ(args[1], "positional");
}

TEST(Command, ProcessCommandLine) {
  // "--flag" comes last because before "positional" it would take that word as its value.
  const testutil::ChildRun run = testutil::RunThisTestInChild(
      "Command.InitWithoutArgumentsParsesTheProcessCommandLine", {}, {"-yx.child", "a b", "positional", "--flag"});
  EXPECT_EQ(run.status, 0) << run.output;
}

}  // namespace
