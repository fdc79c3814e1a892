// The built yx run as a user runs it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "cmd/yx/internal/yxtest/yxtest.h"

namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// Compared with EndsWith, this also shows that nothing is printed after the help.
constexpr const char* kAdditional = "ADDITIONAL\n    Use \"yx COMMAND -h\" for details about a command.\n";

TEST(Entry, HelpListsTheCommandsInOrder) {
  yxtest::Sandbox box;
  const yxtest::Outcome run = box.Yx({"-h"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.out, EndsWith(kAdditional));
  // The line break and four spaces tie each match to the start of a list line, so the same word
  // inside a description does not count.
  const std::size_t env = run.out.find("\n    env "), gen = run.out.find("\n    gen "),
                    install = run.out.find("\n    install "), version = run.out.find("\n    version ");
  ASSERT_NE(env, std::string::npos) << run.out;
  EXPECT_LT(env, gen);
  EXPECT_LT(gen, install);
  EXPECT_LT(install, version);
}

TEST(Entry, StartsWithoutTheGoToolChain) {
  yxtest::Sandbox box;
  // With one empty folder as the PATH neither go nor goimports can be found; yx still starts, as
  // Exec spawns it by its path without a search.
  box.path = {box.Folder("empty")};
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string text;
  } cases[] = {
      {{"-h"}, 0, kAdditional},
      {{"version"}, 0, "Yondo CLI Tool v2.5.0"},
      {{"env"}, 1, "retrieving Golang environment variables failed, did you install Golang?"},
  };
  for (const Case& c : cases) {
    const yxtest::Outcome run = box.Yx(c.args);
    EXPECT_EQ(run.status, c.status) << c.args[0] << run.out << run.err;
    // The streams are joined because the cases fix the text but not which stream carries it.
    EXPECT_THAT(run.out + run.err, HasSubstr(c.text)) << c.args[0];
  }
}

TEST(Entry, UnknownCommandPrintsTheErrorWithItsStackAndNoHelp) {
  yxtest::Sandbox box;
  const yxtest::Outcome run = box.Yx({"nosuch"});
  EXPECT_EQ(run.status, 1);
  const std::string all = run.out + run.err;
  // The error names both the unknown argument and the command that was searched for it.
  EXPECT_THAT(all, HasSubstr("command \"nosuch\" not found for command \"yx\", command line: "));
  EXPECT_THAT(all, HasSubstr("1. command \"nosuch\" not found"));
  EXPECT_THAT(all, Not(HasSubstr("USAGE")));
}

TEST(Entry, HackFileEndsTheRunBeforeAnyCommand) {
  yxtest::Sandbox box;
  // An empty file takes the name hack, where a folder is accepted. Write returns its absolute
  // path, which the message is expected to quote.
  const std::string hack = box.Write("hack", "");
  const yxtest::Outcome run = box.Yx({"version"});
  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(run.out + run.err, HasSubstr("SetPath failed: path \"" + hack + "\" should be directory type"));
  // The version text is missing although version was asked for, so the run ended before the
  // command.
  EXPECT_THAT(run.out, Not(HasSubstr("Yondo CLI Tool")));
}

TEST(Entry, HackFolderIsNoFailure) {
  yxtest::Sandbox box;
  // Write makes the hack folder as the parent of the file, the counterpart of the case above.
  box.Write("hack/config.yaml", "a: 1\n");
  const yxtest::Outcome run = box.Yx({"version"});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_THAT(run.out, StartsWith("Yondo CLI Tool v2.5.0"));
}

TEST(Entry, ZshAliasIsAppendedOnceToAnExistingFile) {
  yxtest::Sandbox box;
  const std::string zshrc = box.Home() + "/.zshrc";
  ASSERT_EQ(box.Yx({"-h"}).status, 0);
  EXPECT_FALSE(std::filesystem::exists(zshrc)) << "a missing .zshrc is never made";
  // The content has no line break at its end, so the expected result shows that one is put before
  // the alias.
  box.Write(zshrc, "x");
  // The first run appends the alias; the second must find it and leave the file as it is.
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(box.Yx({"version"}).status, 0);
    EXPECT_EQ(yxtest::Sandbox::Read(zshrc), "x\nalias yx=yx\n") << "run " << i;
  }
}

// Three runs differ in where yx lies against the PATH: the copy inside it, the built program
// outside it with a copy inside, and the built program with no copy to be found.
TEST(Entry, RootAsksTheInstallQuestionOnlyFromAnUninstalledCopy) {
  yxtest::Sandbox box;
  const std::string bin = box.Folder("installed");
  box.path = {bin};
  const std::string copy = bin + "/yx";
  std::filesystem::copy_file(yxtest::Program(), copy);
  ::chmod(copy.c_str(), 0755);

  // Started from the PATH folder without arguments, yx goes straight to its help and needs no
  // input.
  const yxtest::Outcome installed = box.Exec(copy, {});
  EXPECT_EQ(installed.status, 0);
  EXPECT_THAT(installed.out, Not(HasSubstr("[y/n]")));
  EXPECT_THAT(installed.out, EndsWith(kAdditional));

  // The answer "n" declines the installation, and the help still follows.
  const yxtest::Outcome other = box.Yx({}, "n\n");
  EXPECT_EQ(other.status, 0);
  EXPECT_THAT(other.out, StartsWith("hi, you have installed yx cli.\n"
                                    "do you want to install yx(v2.5.0) binary to your system? [y/n]: "));
  EXPECT_THAT(other.out, EndsWith(kAdditional));

  // No yx is in the PATH any more, so the greeting changes to the one for a first installation.
  box.path = {box.Folder("empty")};
  const yxtest::Outcome first = box.Yx({}, "n\n");
  EXPECT_EQ(first.status, 0);
  EXPECT_THAT(first.out, StartsWith("hi, it seams it's the first time you installing yx cli.\n"));
}

TEST(Entry, VersionOptionPrintsTheVersionLinesOnly) {
  yxtest::Sandbox box;
  const yxtest::Outcome run = box.Yx({"-v"});
  EXPECT_EQ(run.status, 0);
  EXPECT_THAT(run.out, StartsWith("Yondo CLI Tool v2.5.0, "));
  // The help has a USAGE part, so its absence shows that -v does not fall through to the help.
  EXPECT_THAT(run.out, Not(HasSubstr("USAGE")));
}

}  // namespace
