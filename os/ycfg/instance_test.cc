// The named objects, the options and the fallbacks to the environment and
// the command line.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "internal/command/command.h"
#include "internal/rt/env.h"
#include "internal/testutil/testutil.h"
#include "os/yproc/yproc.h"
#include "os/ycfg/fixture_test.h"
#include "os/ycfg/ycfg.h"
#include "os/yfile/yfile.h"

namespace ycfg::testing {
namespace {

namespace fs = std::filesystem;

using Fallback = Folder;

// Runs the same patterns through both fallbacks against a file with a value, a file that does not
// parse and a folder without a file.
TEST_F(Fallback, EnvironmentAndCommandLineWhenTheConfigurationHasNoValue) {
  Write("config.toml", "[a]\nb = \"file\"\n");
  Write("broken/config.json", "{\"a\": ");
  const Config config = ConfigOver(FileAdapter());
  const Config broken = ConfigOver(FileAdapter("config", "broken"));
  // FileAdapter makes the folder "empty" but nothing is written to it, so the lookup ends in
  // CodeNotFound.
  const Config none = ConfigOver(FileAdapter("config", "empty"));

  // The pattern "a.b" is looked up as A_B in the environment and as the option a.b on the command
  // line. The two values differ, so a result shows its source.
  rt::Setenv("A_B", "env");
  rt::Setenv("A_EMPTY", "");
  command::Init({"program", "--a.b=cmd", "--a.empty="});
  // A value in the file wins over both sources, and a parse error is returned as it is, even
  // though A_B and --a.b are both set.
  struct Case {
    const Config* config;
    std::string pattern;
    std::string env, cmd;  // the results; "<nil>" for none, "error" for an error
  } cases[] = {
      {&config, "a.b", "file", "file"},
      {&config, "a.empty", "", "<nil>"},  // set but empty: the environment counts, the command line not
      {&none, "a.b", "env", "cmd"},       // no file: not found counts as no value
      {&config, "a.other", "<nil>", "<nil>"},
      {&broken, "a.b", "error", "error"},
  };
  // Keeps nil apart from the empty string, which is the whole difference between the two results
  // for "a.empty".
  auto text = [](const rt::Result<yvar::Var>& r) -> std::string {
    if (r.err) return "error";
    return r.value.IsNil() ? "<nil>" : r.value.String();
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text(c.config->GetWithEnv(ctx_, c.pattern)), c.env) << c.pattern;
    EXPECT_EQ(text(c.config->GetWithCmd(ctx_, c.pattern)), c.cmd) << c.pattern;
  }
  // Neither the environment nor the command line has "a.other", so the default is used last.
  EXPECT_EQ(config.GetWithEnv(ctx_, "a.other", "def").value.String(), "def");
  EXPECT_EQ(config.GetWithCmd(ctx_, "a.other", "def").value.String(), "def");
  EXPECT_EQ(config.Get(ctx_, "a.other", "def").value.String(), "def");
  EXPECT_TRUE(config.Get(ctx_, "a.other").value.IsNil());
  EXPECT_TRUE(testutil::ErrorText(broken.Get(ctx_, "a").err).starts_with("load config file"));
  EXPECT_NE(testutil::PanicText([&] { (void)broken.MustGetWithEnv(ctx_, "a"); }), "");
  // Plain Get reports the missing file as an error, where the two fallback methods above took it
  // for a missing value.
  EXPECT_EQ(yerror::Code(none.Get(ctx_, "a").err), ycode::CodeNotFound);
  // The environment and the command line belong to the whole process, so they are put back for the
  // tests that follow.
  rt::Unsetenv("A_B");
  rt::Unsetenv("A_EMPTY");
  command::Init({"program"});
}

// Each runs in a child process: the options are read once per process.
class Options : public Folder {
 protected:
  // The parent hands its temporary folder over in this variable, as the child's own dir_ is not
  // where the files were written.
  static std::string ChildFolder() { return rt::Getenv("YCFG_TEST_FOLDER"); }
};

// Skipped in a normal run; only the parent test below starts it with the variables it needs.
TEST_F(Options, BadPathChild) {
  if (!testutil::InChild("Options.BadPathChild")) GTEST_SKIP() << "runs as a child of Options.BadPath";
  const std::string want = "configuration directory path \"" + ChildFolder() + "/missing\" does not exist";
  auto [adapter, err] = NewAdapterFile();
  EXPECT_EQ(testutil::ErrorText(err), want);
  // A failed object is not kept, so the second round goes through a new adapter and must end in
  // the same error.
  for (int i = 0; i < 2; ++i) {
    rt::Ptr<Config> config = Instance();
    ASSERT_TRUE(config);
    EXPECT_FALSE(config->Available(ctx_));
    EXPECT_EQ(testutil::ErrorText(config->Get(ctx_, "a").err), want);
    EXPECT_EQ(testutil::ErrorText(config->Data(ctx_).err), want);
    // MustGet throws the very error that Get returns, so the panic text equals the message.
    EXPECT_EQ(testutil::PanicText([&] { (void)config->MustGet(ctx_, "a"); }), want);
  }
}

TEST_F(Options, BadPath) {
  // The folder "missing" is never created, which is what makes the path option invalid.
  const auto run = testutil::RunThisTestInChild("Options.BadPathChild",
                                                {"YCFG_TEST_FOLDER=" + dir_.string(), "YX_YCFG_PATH=" + At("missing")});
  EXPECT_EQ(run.status, 0) << run.output;
}

TEST_F(Options, FileAndPathChild) {
  if (!testutil::InChild("Options.FileAndPathChild")) GTEST_SKIP() << "runs as a child of Options.FileAndPath";
  auto adapter = std::dynamic_pointer_cast<AdapterFile>(Instance()->GetAdapter().shared());
  ASSERT_TRUE(adapter);
  // The file option names the file of the default object only; the object "other" below keeps its
  // own name.
  EXPECT_EQ(adapter->GetFileName(), "app");
  EXPECT_EQ(adapter->GetPaths(), rt::Strings({ChildFolder() + "/conf"}));
  // The name "app" has no extension, so app.toml is tried and missed before app.yaml is found.
  EXPECT_EQ(Instance()->MustGet(ctx_, "a").String(), "from app");
  auto other = std::dynamic_pointer_cast<AdapterFile>(Instance("other")->GetAdapter().shared());
  EXPECT_EQ(other->GetFileName(), "other");
  EXPECT_EQ(Instance("other")->MustGet(ctx_, "a").String(), "from other");
  // Both names lead to the same key, so the pointers must be equal, not just the contents.
  EXPECT_EQ(Instance("").get(), Instance("config").get());
}

TEST_F(Options, FileAndPath) {
  Write("conf/app.yaml", "a: from app\n");
  Write("conf/other.json", R"({"a": "from other"})");
  const auto run = testutil::RunThisTestInChild(
      "Options.FileAndPathChild",
      {"YCFG_TEST_FOLDER=" + dir_.string(), "YX_YCFG_PATH=" + At("conf"), "YX_YCFG_FILE=app"});
  EXPECT_EQ(run.status, 0) << run.output;
}

TEST_F(Options, WorkingFolderChild) {
  if (!testutil::InChild("Options.WorkingFolderChild")) GTEST_SKIP() << "runs as a child of Options.WorkingFolder";
  // This has to come before the first Instance call, so that the adapter is made with this folder
  // as the working folder.
  fs::current_path(ChildFolder());
  auto adapter = std::dynamic_pointer_cast<AdapterFile>(Instance()->GetAdapter().shared());
  ASSERT_TRUE(adapter);
  EXPECT_EQ(adapter->GetFileName(), "config");
  // The working folder first, the program's folder among the rest.
  const rt::Strings paths = adapter->GetPaths();
  EXPECT_EQ(paths[0], ChildFolder());
  EXPECT_NE(std::find(paths.begin(), paths.end(), yfile::SelfDir()), paths.end());
  // The folder "config" matches the bare name but is no file. The search then misses config.toml
  // and finds config.yaml through the "config/" try folder.
  EXPECT_EQ(adapter->GetFilePath().value, ChildFolder() + "/config/config.yaml");
  EXPECT_EQ(Instance()->MustGet(ctx_, "a").String(), "here");
}

TEST_F(Options, WorkingFolder) {
  Write("config/config.yaml", "a: here\n");
  // The child must see neither option, since either would change the paths or the file name it
  // checks.
  const auto run = testutil::RunThisTestInChild(
      "Options.WorkingFolderChild", {"YCFG_TEST_FOLDER=" + dir_.string(), "-YX_YCFG_PATH", "-YX_YCFG_FILE"});
  EXPECT_EQ(run.status, 0) << run.output;
}

// A program built inside the framework's source tree, run where it was
// built: its source folder is found, but never searched for configuration.
TEST(MainSourceFolder, TheFrameworksOwnTreeIsNotSearched) {
  const fs::path program = YCFG_SEARCH_FOLDERS_PROGRAM;
  const std::string source = rt::LookupEnv("YX_TEST_SOURCE_DIR").value_or("");
  ASSERT_FALSE(source.empty());
  // Starting in "/" makes the working folder known and different from the program's folder. The
  // two variables are unset so that settings of the test run do not reach the program.
  auto [out, err] = yproc::ShellExec(rt::Background(), "cd / && env -u YX_YCFG_PATH -u YX_YMODE " + program.string());
  EXPECT_EQ(err, nullptr);
  // The first line is the source folder that was found; the search paths after it are only the
  // working folder "/" and the program's own folder.
  EXPECT_EQ(out, source + "/os/ycfg/testdata\n/\n" + program.parent_path().string() + "\n");
}

}  // namespace
}  // namespace ycfg::testing
