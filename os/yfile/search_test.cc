/*
 * Checks where Search looks and in which order, with the working folder moved into the test's
 * folder because relative names and one of the tried folders depend on it. MainPkgPath concerns
 * the running program itself, so its tests start separate programs through the shell and compare
 * what they print.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "internal/platform/platform.h"
#include "internal/rt/env.h"
#include "internal/testutil/temp_folder.h"
#include "internal/testutil/testutil.h"
#include "os/yfile/yfile.h"

namespace {

namespace fs = std::filesystem;

// Runs the test with the working folder at the test's folder.
class Search : public testutil::TempFolder {
 protected:
  void SetUp() override {
    // The base makes the folder first, as it must exist before it can become the working folder;
    // TearDown goes the other way round and leaves it before the base cleans up.
    TempFolder::SetUp();
    old_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(old_);
    TempFolder::TearDown();
  }
  fs::path old_;
};

TEST_F(Search, NameAsWrittenComesFirst) {
  Write("x.txt", "here");
  const std::string other = At("other");
  Write("other/x.txt", "there");
  Write("other/only.txt", "there");
  // "x.txt" lies in both folders and the working folder wins. An empty name is the working folder
  // itself. "only.txt" is missing there and in the first priority folder, so the second gives it.
  const struct {
    std::string name;
    std::string want;
  } cases[] = {
      {"x.txt", At("x.txt")},
      {"./other/../x.txt", At("x.txt")},
      {"", dir_.string()},
      {"only.txt", At("other/only.txt")},
      {At("other/x.txt"), At("other/x.txt")},
  };
  for (const auto& c : cases) {
    const auto [found, err] = yfile::Search(c.name, {At("missing"), other});
    EXPECT_EQ(err, nullptr) << testutil::ErrorText(err);
    EXPECT_EQ(found, c.want) << c.name;
  }
}

TEST_F(Search, NotFoundListsEachFolderOnceNumbered) {
  const std::string a = At("a");
  const std::string b = At("b");
  fs::create_directories(a);
  // The folders after the priority ones.
  std::string rest;
  // The three distinct priority folders take numbers 1 to 3, so the program's folder, when it is
  // listed, becomes 4.
  int n = 3;
  for (const std::string& folder : {yfile::SelfDir(), yfile::MainPkgPath()}) {
    if (!folder.empty() && folder != dir_.string()) rest += "\n" + std::to_string(++n) + ". " + folder;
  }
  // The second b is skipped, and so is the working folder, already tried as the third priority
  // folder. The first b does not exist but still counts as tried.
  const auto [found, err] = yfile::Search("nothing", {b, a, dir_.string(), b});
  EXPECT_EQ(found, "");
  EXPECT_EQ(testutil::ErrorText(err),
            "cannot find \"nothing\" in following paths:\n1. " + b + "\n2. " + a + "\n3. " + dir_.string() + rest);
}

// The output of a command run by the shell.
std::string Output(const std::string& command) {
  std::string out;
  // Only standard output is read and the exit status is dropped; a shell that cannot be started
  // gives "", which fails the comparisons.
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buf[512];
  while (std::fgets(buf, sizeof buf, pipe) != nullptr) out += buf;
  ::pclose(pipe);
  return out;
}

TEST(MainPkgPath, SourceFolderOfTheProgramsMain) {
  const fs::path program = YFILE_MAIN_PKG_PATH_PROGRAM;
  const std::string source = rt::LookupEnv("YX_TEST_SOURCE_DIR").value_or("");
  ASSERT_FALSE(source.empty());
  const std::string folder = source + "/os/yfile/testdata";
  // Started by its bare name through PATH, in a folder that holds none of
  // its files.
  const std::string command = "cd / && PATH=" + program.parent_path().string() + ":\"$PATH\" " +
                              program.filename().string();
  // The lines are the program's folder, the source folder twice, and the file Search finds there
  // after the other folders fail.
  EXPECT_EQ(Output(command),
            program.parent_path().string() + "\n" + folder + "\n" + folder + "\n" + folder + "/main_pkg_path.cc\n");
}

TEST(MainPkgPath, AReleaseBuildFindsNoSourceFolder) {
  const fs::path program = YFILE_MAIN_PKG_PATH_RELEASE_PROGRAM;
  const std::string out = Output("cd / && " + program.string());
  // The three line ends close the program's folder and two empty answers of MainPkgPath; Search's
  // error text follows and is cut off.
  EXPECT_EQ(out.substr(0, out.find("cannot find")), program.parent_path().string() + "\n\n\n") << out;
  EXPECT_EQ(out.find("/os/yfile/testdata/main_pkg_path.cc"), std::string::npos) << out;
}

}  // namespace
