// The commands of the built yx, run in sandboxes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "cmd/yx/internal/yxtest/yxtest.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// Permission bits of a file, with the file type masked off by 07777. A failed stat gives 0, so a
// comparison with 0755 also fails for a missing file.
unsigned ModeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The expected lines show that the text after the module path is kept as written, including "//
// indirect", and that the major version suffix "/v2" is optional. The last case requires "yxtra",
// which merely begins like the framework's path and must not count as a match.
TEST(Version, ProjectLineFromTheWorkingFolderGoMod) {
  struct Case {
    const char* go_mod;  // nullptr: no go.mod
    const char* line;
  } cases[] = {
      {nullptr, "Yondo Version: cannot find go.mod\n"},
      {"module demo\n\nrequire github.com/yondo/yx/v2 v2.5.0\n", "Yondo Version: v2.5.0 in current go.mod\n"},
      {"module demo\nrequire (\n\tgithub.com/yondo/yx v1.16.9 // indirect\n)\n",
       "Yondo Version: v1.16.9 // indirect in current go.mod\n"},
      {"module demo\nrequire github.com/yondo/yxtra v1.0.0\n",
       "Yondo Version: cannot find yondo requirement in go.mod\n"},
  };
  for (const Case& c : cases) {
    // A new sandbox per case keeps the go.mod of one case out of the next.
    yxtest::Sandbox box;
    if (c.go_mod != nullptr) box.Write("go.mod", c.go_mod);
    const yxtest::Outcome run = box.Yx({"version"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr(c.line)) << run.out;
  }
}

TEST(Version, GoModAboveTheWorkingFolderIsNotRead) {
  yxtest::Sandbox box;
  box.Write("go.mod", "module demo\nrequire github.com/yondo/yx/v2 v2.5.0\n");
  // The command now starts one level below the folder that holds go.mod, so a search that climbed
  // to parent folders would find v2.5.0 and fail the test.
  box.dir = box.Folder("work/sub");
  EXPECT_THAT(box.Yx({"version"}).out, HasSubstr("Yondo Version: cannot find go.mod\n"));
}

// The compiler version, commit and build time differ between builds, so the expectations stop at
// the part that is stable, such as "20" for the start of the year.
TEST(Version, BuiltDetailOfTheStampedBuild) {
  yxtest::Sandbox box;
  const yxtest::Outcome run = box.Yx({"version"});
  EXPECT_THAT(run.out, HasSubstr("CLI Installed At: " + yxtest::Program() + "\n"));
  EXPECT_THAT(run.out, HasSubstr("\nCLI Built Detail:\n  Go Version:  gcc "));
  EXPECT_THAT(run.out, HasSubstr("\n  YX Version:  v2.5.0\n  Git Commit:  "));
  EXPECT_THAT(run.out, HasSubstr("\n  Build Time:  20"));
}

// Puts two folders on the search path, a before b, with a file named yx already in b. The
// installer therefore lists a as Id 0 and b as Id 1, and b is the default because it counts as
// installed.
class Install : public ::testing::Test {
 protected:
  void SetUp() override {
    a_ = box_.Folder("a");
    b_ = box_.Folder("b");
    box_.path = {a_, b_};
    box_.Write(b_ + "/yx", "old");
  }
  yxtest::Sandbox box_;
  std::string a_, b_;
};

TEST_F(Install, AllYesTakesTheInstalledFolderWithoutReading) {
  // Under umask 0 and with stdin closed.
  const yxtest::Outcome run = box_.Exec("/bin/sh", {"-c", "umask 0; exec \"$0\" install -y --debug < /dev/null", yxtest::Program()});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  // The "1" after the prompt is printed by the tool itself: -y takes the default, and stdin has
  // nothing to give.
  EXPECT_THAT(run.out, HasSubstr("I found some installable paths for you(from $PATH): \n"
                                 "  Id | Writable | Installed | Path\n"
                                 "   0 |     true |     false | " + a_ + "\n"
                                 "   1 |     true |      true | " + b_ + "\n"
                                 "please choose one installation destination [default 1]: 1\n"));
  EXPECT_THAT(run.out, HasSubstr("copy file from \"" + yxtest::Program() + "\" to \"" + b_ + "/yx\""));
  EXPECT_THAT(run.out, HasSubstr("yx binary is successfully installed to: " + b_ + "/yx\n"));
  // Umask 0 strips no bits from a new file, so exactly 0755 means that the installer chose the
  // mode itself.
  EXPECT_EQ(ModeOf(b_ + "/yx"), 0755u);
  // The target held the text "old" before, so a version output from it proves that the content was
  // replaced.
  const yxtest::Outcome installed = box_.Exec(b_ + "/yx", {"version"});
  EXPECT_EQ(installed.status, 0) << installed.err;
  EXPECT_THAT(installed.out, StartsWith("Yondo CLI Tool v2.5.0"));
  EXPECT_EQ(std::filesystem::directory_iterator(b_)->path().filename(), "yx") << "no temporary file left";
}

TEST_F(Install, DebugLineOnlyWithDebug) {
  const yxtest::Outcome run = box_.Yx({"install", "-y"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.out, Not(HasSubstr("copy file from")));
}

// With Ids 0 and 1 on offer, 7 is refused and the question repeated; 0 then selects a instead of
// the default b. Answers read from stdin are not echoed, which is why the next message directly
// follows the prompt.
TEST_F(Install, InvalidAnswerAsksAgain) {
  const yxtest::Outcome run = box_.Yx({"install"}, "7\n0\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.out, HasSubstr("please choose one installation destination [default 1]: "
                                 "invalid install destination Id: 7\n"
                                 "please choose one installation destination [default 1]: "
                                 "yx binary is successfully installed to: " + a_ + "/yx\n"));
  EXPECT_EQ(ModeOf(a_ + "/yx"), 0755u);
}

// Linux refuses to open a running executable for writing, so this passes only when the installer
// replaces the file instead of writing into it.
TEST_F(Install, ReplacesACopyThatIsRunning) {
  const std::string target = b_ + "/yx";
  std::filesystem::copy_file(yxtest::Program(), target, std::filesystem::copy_options::overwrite_existing);
  ::chmod(target.c_str(), 0755);
  // The running copy waits at its destination question until the fifo
  // closes (an empty answer: it then installs over itself too).
  const std::string script =
      "mkfifo fifo && \"$1\" install < fifo > running.txt & "
      "exec 3>fifo; "
      "i=0; while ! grep -q 'please choose' running.txt 2>/dev/null && [ $i -lt 1200 ]; do i=$((i+1)); sleep 0.05; done; "
      "\"$0\" install -y; status=$?; exec 3>&-; wait; exit $status";
  // In the script $0 is the built program and $1 the installed copy. Descriptor 3 holds the fifo's
  // write end open, so the copy blocks at its question; the loop polls for that question up to
  // 1200 times at 0.05 s, about a minute. The status of the second install is saved before the
  // fifo is closed and the copy awaited, so it decides the result.
  const yxtest::Outcome run = box_.Exec("/bin/sh", {"-c", script, yxtest::Program(), target});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_THAT(run.out, HasSubstr("yx binary is successfully installed to: " + target));
}

// Three path entries shrink to one row: "." is left out and the second a is a duplicate. Nothing
// is installed yet, so the default is Id 0.
TEST(InstallPaths, DotAndRepeatedFoldersAreNoCandidates) {
  yxtest::Sandbox box;
  const std::string a = box.Folder("a");
  box.path = {".", a, a};
  const yxtest::Outcome run = box.Yx({"install", "-y"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.out, HasSubstr("  Id | Writable | Installed | Path\n"
                                 "   0 |     true |     false | " + a + "\n"
                                 "please choose one installation destination [default 0]: 0\n"));
}

TEST(InstallPaths, NoCandidate) {
  yxtest::Sandbox box;
  box.path = {"/nonexistent/yx-test"};
  const yxtest::Outcome run = box.Yx({"install", "-y"});
  EXPECT_EQ(run.status, 0);
  // The whole output is compared, so neither the table nor the question may appear, and having no
  // candidate still counts as success.
  EXPECT_EQ(run.out, "no path detected, you can manually install yx by copying the binary to path folder.\n");
}

TEST(Env, PrintsTheGoEnvironmentInTheFrame) {
  yxtest::Sandbox box;
  const yxtest::Outcome run = box.Yx({"env"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.out, StartsWith("+-"));
  EXPECT_THAT(run.out, testing::EndsWith("-+\n"));
  // Column widths depend on the longest value, hence patterns with free padding. The GOROOT
  // pattern excludes double quotes, so it also checks that the shell quotes around values are
  // gone.
  EXPECT_THAT(run.out, testing::ContainsRegex("\n\\| GOOS +\\| linux +\\|\n"));
  EXPECT_THAT(run.out, testing::ContainsRegex("\n\\| GOARCH +\\| [a-z0-9]+ +\\|\n"));
  EXPECT_THAT(run.out, testing::ContainsRegex("\n\\| GOROOT +\\| /[^\"]+ +\\|\n"));
  EXPECT_THAT(run.out, testing::ContainsRegex("\n\\| GOPROXY +\\| off +\\|\n"));
}

}  // namespace
