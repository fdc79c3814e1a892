// yx run: restarts seen through the answers and ids of a served program.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "cmd/yx/internal/cmd/build_test_support.h"
#include "cmd/yx/internal/yxtest/process.h"
#include "cmd/yx/internal/yxtest/yxtest.h"
#include "internal/testutil/testutil.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// The limit passed to the waits below. A restart takes the 1.5 s delay plus a whole go build, so
// it has to stay far above both.
constexpr std::chrono::seconds kLimit{90};

using buildtest::Count;

// A project whose main.go serves its version text; the program writes its
// address into a file of the sandbox.
class Run : public ::testing::Test {
 protected:
  // Runs before a test starts the tool, so the first build already sees version v1 and the program
  // inherits the variable naming its address file.
  void SetUp() override {
    buildtest::SetUpProject(box_, "hello");
    Save("v1");
    box_.env.push_back("SERVER_ADDR_FILE=" + AddrFile());
  }

  std::string AddrFile() const { return box_.Root() + "/addr"; }
  void Save(const std::string& version) { box_.Write("main.go", ServerText(version)); }
  // Puts the version in place of the first "VERSION", 7 characters long. The program text must
  // contain that word, or replace throws.
  static std::string ServerText(const std::string& version) {
    std::string text = buildtest::Program("server");
    text.replace(text.find("VERSION"), 7, version);
    return text;
  }
  // The served program's answer; "" while none answers.
  std::string Answer() const { return yxtest::HttpGet(yxtest::Sandbox::Read(AddrFile())); }
  // Waits until the program answers with the version; the answer.
  std::string AwaitVersion(const std::string& version) const {
    // The condition stores each answer it gets, so after a timeout the last one is returned and
    // callers must check it themselves. The space after the version keeps "v1" from matching
    // "v10".
    std::string answer;
    testutil::WaitFor([&] { return (answer = Answer()).rfind(version + " ", 0) == 0; }, kLimit);
    return answer;
  }
  // In "v1 pid=42 args=" the match is at 3 and the next space at 9, so 9 - 3 - 4 = 2 characters
  // are taken: "42". An answer without "pid=" gives an empty string.
  static std::string PidOf(const std::string& answer) {
    const std::size_t at = answer.find("pid=");
    return at == std::string::npos ? "" : answer.substr(at + 4, answer.find(' ', at) - at - 4);
  }

  yxtest::Sandbox box_;
};

// Two saves about 500 ms apart must share one pass, since the second finds ChangePending already
// set. A later save gets a pass of its own.
TEST_F(Run, GoChangesWithinTheDelayRestartOnce) {
  yxtest::Running run(box_, yxtest::Program(), {"run", "main.go", "-a", "-p 8080"});
  const std::string first = AwaitVersion("v1");
  ASSERT_THAT(first, HasSubstr(" args=-p|8080")) << run.Output();

  const auto before = std::chrono::steady_clock::now();
  Save("v2");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  Save("v2");
  // Measured rather than assumed, as a loaded machine can stretch the sleep. The 1400 ms bound
  // used below leaves 100 ms before the pass is due.
  const auto between = std::chrono::steady_clock::now() - before;
  const std::string second = AwaitVersion("v2");
  ASSERT_THAT(second, StartsWith("v2 ")) << run.Output();
  // A new process id shows that the program was restarted.
  EXPECT_NE(PidOf(second), PidOf(first));

  // Written just before v3: if OnChange let it through, it would claim the pending pass and its
  // name would appear in the output.
  box_.Write("notes.txt", "no build for this");
  Save("v3");
  ASSERT_THAT(AwaitVersion("v3"), StartsWith("v3 ")) << run.Output();
  const std::string output = run.Output();
  // The restarts are already checked here; only the counts depend on the timing.
  if (between >= std::chrono::milliseconds(1400)) GTEST_SKIP() << "the two saves were not within the delay";
  // Two changes, v2 and v3, but three starts, because the first pass runs without a change.
  EXPECT_EQ(Count(output, "go file changes: "), 2u) << output;
  EXPECT_EQ(Count(output, "build running pid: "), 3u) << output;
  EXPECT_THAT(output, Not(HasSubstr("notes.txt")));
}

TEST_F(Run, BrokenSaveKeepsTheRunningProgram) {
  yxtest::Running run(box_, yxtest::Program(), {"run", "main.go"});
  const std::string first = AwaitVersion("v1");
  ASSERT_THAT(first, StartsWith("v1 ")) << run.Output();
  box_.Write("main.go", buildtest::Program("broken"));
  ASSERT_TRUE(testutil::WaitFor([&] { return run.Output().find("build error: \n") != std::string::npos; }, kLimit))
      << run.Output();
  EXPECT_THAT(run.Output(), HasSubstr("undefined: undefinedFunction"));
  // The answer carries the process id, so an equal answer means the very same process still
  // serves.
  EXPECT_EQ(Answer(), first);
  // A pass renames the old binary before it builds. After a failed build only main~ is there, and
  // the program started from it runs on.
  EXPECT_TRUE(fs::is_regular_file(box_.Work() + "/main~"));
  EXPECT_FALSE(fs::exists(box_.Work() + "/main"));
}

// go builds as the real tool chain does, then, while the file "hold"
// exists, waits before it returns: a build that is slow after it has read
// the sources.
TEST_F(Run, SaveDuringABuildIsBuiltAfterIt) {
  // The test creates hold to stall a build; the go script creates held to report that it is
  // stalled.
  const std::string hold = box_.Root() + "/hold", held = box_.Root() + "/held";
  buildtest::PutCommand(box_, "go",
                        "\"" + yxtest::GoFolder() + "/go\" \"$@\"; status=$?\n"
                        "if [ \"$1\" = build ] && [ -f \"" + hold + "\" ]; then\n"
                        "  : > \"" + held + "\"\n"
                        "  while [ -f \"" + hold + "\" ]; do /bin/sleep 0.05; done\n"
                        "fi\n"
                        "exit $status\n");
  yxtest::Running run(box_, yxtest::Program(), {"run", "main.go"});
  ASSERT_THAT(AwaitVersion("v1"), StartsWith("v1 ")) << run.Output();
  // Created only after v1 answers, so the first build is not held up.
  box_.Write(hold, "");
  Save("v2");
  ASSERT_TRUE(testutil::WaitFor([&] { return fs::exists(held); }, kLimit)) << run.Output();
  // The v2 build has read its sources by now, so it cannot contain v3. Its pass cleared
  // ChangePending before building, which lets this save schedule another pass; that one waits for
  // PassMutex until the held build is over.
  Save("v3");
  fs::remove(hold);
  EXPECT_THAT(AwaitVersion("v3"), StartsWith("v3 ")) << run.Output();
}

TEST_F(Run, TerminationStopsTheProgram) {
  for (const int sig : {SIGTERM, SIGINT}) {
    // Removes the address left by the previous round, so that the answer awaited below comes from
    // the program started in this one.
    fs::remove(AddrFile());
    yxtest::Running run(box_, yxtest::Program(), {"run", "main.go"});
    const std::string answer = AwaitVersion("v1");
    ASSERT_THAT(answer, StartsWith("v1 ")) << run.Output();
    const pid_t program = std::stoi(PidOf(answer));
    run.Signal(sig);
    // The status follows the shell's rule of 128 plus the signal number: 143 for SIGTERM, 130 for
    // SIGINT.
    EXPECT_EQ(run.Wait(), 128 + sig);
    // Polled, because the killed program can outlast the tool by a moment.
    EXPECT_TRUE(testutil::WaitFor([&] { return !yxtest::ProcessExists(program); }, kLimit)) << sig;
  }
}

// The search path holds just an empty folder, so the command ends before it watches or builds
// anything.
TEST(RunCommand, NeedsGo) {
  yxtest::Sandbox box;
  box.path = {box.Folder("empty")};
  const yxtest::Outcome run = box.Yx({"run", "main.go"});
  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(run.out + run.err, HasSubstr("command \"go\" not found in your environment"));
}

}  // namespace
