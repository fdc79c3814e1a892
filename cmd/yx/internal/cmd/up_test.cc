// `yx up`, run in sandboxes, against a module proxy written as files and a
// loopback server of releases.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "cmd/yx/internal/cmd/up.h"
#include "cmd/yx/internal/utility/httptest/httptest.h"
#include "cmd/yx/internal/yxtest/yxtest.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// The blank lines around the text come from the empty Print calls before and after it.
const std::string kCongratulation =
    "\n👏congratulations! you've upgraded to the latest version of Yondo! enjoy it!👏\n\n";
const std::string kRelease = "/yx_linux_amd64";
// The blank import keeps the framework in use; without it go mod tidy would drop the requirement
// from go.mod and there would be no upgraded version to check.
constexpr const char* kMain = "package main\n\nimport _ \"github.com/yondo/yx/v2/frame/y\"\n\nfunc main() {}\n";

// A program of this platform padded to size: what a release must look like.
std::string PlatformProgram(std::size_t size) {
  // A real system executable is the base, and zero bytes are appended to reach the size. The max
  // keeps resize from cutting the program when it is already larger than asked.
  std::string program = yxtest::Sandbox::Read("/usr/bin/true");
  program.resize(std::max(size, program.size()), '\0');
  return program;
}

// A sandbox whose tool is a copy of the built yx, so the self-update
// replaces the copy, with its releases on a loopback server.
class Up : public ::testing::Test {
 protected:
  // Runs before each test, so every test gets its own copy of the tool and its own server. The
  // no_proxy entry keeps a proxy set in the environment from receiving the loopback requests.
  void SetUp() override {
    tool = box.Folder("bin") + "/yx";
    fs::copy_file(yxtest::Program(), tool);
    box.env.push_back("YX_CLI_RELEASE_ADDRESS=" + server.URL("/"));
    box.env.push_back("no_proxy=127.0.0.1");
  }
  yxtest::Outcome Run(const std::vector<std::string>& args) { return box.Exec(tool, args); }

  yxtest::Sandbox box;
  httptest::Server server;
  std::string tool;
};

TEST_F(Up, OutsideAModuleUpgradesNothing) {
  const yxtest::Outcome run = Run({"up"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "start upgrading version...\n" + kCongratulation);
}

TEST_F(Up, UpgradesTheFrameworkThroughTheProxyFromASubFolder) {
  box.ServeStub({"v2.5.0", "v2.6.0"});
  box.Write("go.mod", "module demo\n\ngo 1.19\n\nrequire github.com/yondo/yx/v2 v2.5.0\n");
  box.Write("main.go", kMain);
  // Starting two folders below go.mod shows that the file is searched for upwards and that the go
  // commands run in its folder, not in the working folder.
  box.dir = box.Folder("work/internal");
  const yxtest::Outcome run = Run({"up"});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(run.out, "start upgrading version...\nupgrading \"github.com/yondo/yx/v2\" from \"v2.5.0\" to \"latest\"\n" +
                         kCongratulation);
  EXPECT_THAT(yxtest::Sandbox::Read(box.Work() + "/go.mod"), HasSubstr("github.com/yondo/yx/v2 v2.6.0"));
}

// Two framework modules of one go.mod are upgraded one after the other and
// their folder is fixed once, by the newly installed tool.
TEST_F(Up, CliAndFixRunOneFixPerFolder) {
  const std::string proxy = box.ServeStub({"v2.5.0", "v2.6.0"});
  const std::string contrib = "github.com/yondo/yx/contrib/drivers/sqlite/v2";
  const std::string source = box.Folder("contrib");
  box.Write(source + "/go.mod", "module " + contrib + "\n\ngo 1.19\n");
  box.Write(source + "/sqlite.go", "package sqlite\n");
  // The second module is published in the same two versions as the framework stub, so both have
  // v2.6.0 to move to.
  for (const char* version : {"v2.5.0", "v2.6.0"}) yxtest::WriteProxyModule(proxy, contrib, version, source);
  // The "// indirect" tail must not end up in the version, which the expected output gives as
  // plain "v2.5.0".
  box.Write("go.mod", "module demo\n\ngo 1.19\n\nrequire (\n\tgithub.com/yondo/yx/v2 v2.5.0\n\t" + contrib +
                          " v2.5.0 // indirect\n)\n");
  box.Write("main.go", "package main\n\nimport (\n\t_ \"" + contrib + "\"\n\t_ \"github.com/yondo/yx/v2/frame/y\"\n)\n\n"
                       "func main() {}\n");
  // Input for the fix step: the pointer in "*ydb.TX" has to be gone afterwards, which shows that
  // the fix really ran and was not just announced.
  const std::string tx = box.Write("tx.go", "package main\n\nvar run func(tx *ydb.TX)\n");
  // Text appended to the tool's own bytes leaves it runnable, as the fix step needs, yet makes it
  // differ from the old file, so the comparison below proves the replacement.
  const std::string release = yxtest::Sandbox::Read(tool) + "\nthe new release\n";
  server.Handle(kRelease, {.body = release});

  const yxtest::Outcome run = Run({"up", "-cf"});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_THAT(run.out, HasSubstr("upgrading \"" + contrib + "\" from \"v2.5.0\" to \"latest\"\n"));
  EXPECT_THAT(run.out, HasSubstr("start upgrading cli...\nstart downloading \"" + server.URL(kRelease) + "\" to \"" +
                                 tool + "~\", it may take some time\n"));
  EXPECT_THAT(run.out, HasSubstr("new version cli binary is successfully installed to \"" + tool + "\"\n"
                                 "remove temporary buffer file \"" + tool + "~\"\n"));
  const std::string fixing = "auto fixing directory path \"" + box.Work() + "\" from version \"v2.5.0\" ...\n";
  // The fix line must stand directly before the closing message, which makes it the last step.
  EXPECT_THAT(run.out, HasSubstr(fixing + kCongratulation));
  // The first and last occurrence being the same means the line was printed once, although two
  // modules were upgraded.
  EXPECT_EQ(run.out.find(fixing), run.out.rfind(fixing)) << run.out;
  EXPECT_EQ(yxtest::Sandbox::Read(tx), "package main\n\nvar run func(tx ydb.TX)\n");
  EXPECT_EQ(yxtest::Sandbox::Read(tool), release);
  struct stat st {};
  ASSERT_EQ(::stat(tool.c_str(), &st), 0);
  // The installed file has to be executable, since the fix step starts it from this path.
  EXPECT_EQ(st.st_mode & 0777, 0755u);
  EXPECT_FALSE(fs::exists(tool + "~"));
}

// Only a whole, successful download of a program of this platform is
// installed.
TEST_F(Up, CliInstallsNothingButACompleteProgram) {
  // Each row passes the checks that the other rows fail. The 404 body is a valid program of
  // sufficient size, the short body is a program of exactly 1 MiB where 2 MiB were announced, so
  // the size floor would let it through, and the page of 'x' is complete and large enough but
  // cannot be executed.
  const std::string page(2 << 20, 'x');
  struct Case {
    const char* name;
    httptest::Route route;
    const char* message;
  } cases[] = {
      {"error page", {.status = 404, .body = PlatformProgram(2 << 20)}, "the server answered with status 404"},
      {"short body", {.body = PlatformProgram(1 << 20), .head_length = 2 << 20}, "received 1048576 bytes of the 2097152"},
      {"no program", {.body = page}, "is no executable of this platform"},
  };
  const std::string before = yxtest::Sandbox::Read(tool);
  for (const Case& c : cases) {
    server.Handle(kRelease, c.route);
    const yxtest::Outcome run = Run({"up", "-c"});
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_THAT(run.out + run.err, HasSubstr(c.message)) << c.name;
    EXPECT_THAT(run.out, Not(HasSubstr("congratulations"))) << c.name;
    // Comparing inside EXPECT_TRUE keeps a failure from printing two whole binaries, as EXPECT_EQ
    // would.
    EXPECT_TRUE(yxtest::Sandbox::Read(tool) == before) << c.name << ": the tool was replaced";
  }
}

TEST_F(Up, CliRefusesADownloadBelowOneMebibyte) {
  // The body is a genuine program delivered whole, so its size is the sole ground for refusing it.
  server.Handle(kRelease, {.body = PlatformProgram(4096)});
  const std::string before = yxtest::Sandbox::Read(tool);
  const yxtest::Outcome run = Run({"up", "-c"});
  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(run.out + run.err,
              HasSubstr("download \"" + server.URL(kRelease) + "\" to \"" + tool + "~\" failed"));
  EXPECT_TRUE(yxtest::Sandbox::Read(tool) == before);
}

// A slow download prints its progress, never the same text twice in a row.
TEST_F(Up, ProgressLinesNeverRepeat) {
  const std::string release = PlatformProgram(2 << 20);
  // 2 MiB in pieces of 128 KiB makes 16 pieces, and with 250 ms for each the download lasts about
  // four seconds, long enough for several progress lines.
  server.Handle(kRelease, {.body = release, .piece = 128 << 10, .pause = std::chrono::milliseconds(250)});
  const yxtest::Outcome run = Run({"up", "-c"});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  std::vector<std::string> percents;
  std::size_t at = 0;
  for (std::size_t end; (end = run.out.find('\n', at)) != std::string::npos; at = end + 1) {
    const std::string line = run.out.substr(at, end - at);
    // Progress lines are recognized by their final '%'; other output is passed over.
    if (!line.empty() && line.back() == '%') percents.push_back(line);
  }
  // Without this check the loop below would pass on a run that printed no progress at all.
  ASSERT_FALSE(percents.empty()) << run.out;
  for (std::size_t i = 1; i < percents.size(); ++i) EXPECT_NE(percents[i], percents[i - 1]) << run.out;
  EXPECT_THAT(run.out, HasSubstr("download completed in "));
  EXPECT_EQ(yxtest::Sandbox::Read(tool), release);
}

// Covers a repeated "require " with extra blanks, a trailing comment and a carriage return, all of
// which must still give a clean name and version. Left out are the module line, yxtra, which
// shares just the beginning of the path, the entry without a version, and the foreign module.
TEST(UpGoMod, RequirementLines) {
  const std::string go_mod =
      "module demo\n"
      "require github.com/yondo/yx/v2 v2.5.0\n"
      "require require  github.com/yondo/yx/contrib/a/v2   v2.4.0 // indirect\n"
      "require (\n"
      "\tgithub.com/yondo/yx/contrib/b/v2 v2.3.0\r\n"
      "\tgithub.com/yondo/yxtra v1.0.0\n"
      "\tgithub.com/yondo/yx/contrib/c/v2\n"
      "\tgithub.com/other/x v1.0.0\n"
      ")\n";
  EXPECT_EQ(cmd::RequiredPackages(go_mod), (std::vector<cmd::Package>{
                                               {"github.com/yondo/yx/v2", "v2.5.0"},
                                               {"github.com/yondo/yx/contrib/a/v2", "v2.4.0"},
                                               {"github.com/yondo/yx/contrib/b/v2", "v2.3.0"},
                                           }));
}

}  // namespace
