// `yx init`, run in sandboxes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cmd/yx/internal/yxtest/yxtest.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// Runs `yx init` in a new sandbox for each scenario and checks the exit status, the printed text
// and the files left on disk. EntriesBelow counts what an export produced, folders included, while
// Files takes a snapshot of paths and contents that can be compared before and after a run. The
// scenarios cover both templates, the question asked for a folder that is not empty, building the
// generated projects, the update option and a missing name.
int EntriesBelow(const std::string& folder) {
  int n = 0;
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) ++n;
  return n;
}

// Every file below folder, with its text, in path order.
std::map<std::string, std::string> Files(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    // Keys are relative to folder, so snapshots of the same tree compare equal with ==. Folders
    // are skipped, so an empty one leaves no trace in the map.
    if (e.is_regular_file()) files[fs::relative(e.path(), folder)] = yxtest::Sandbox::Read(e.path());
  }
  return files;
}

TEST(Init, SingleTemplateBecomesAProjectNamedAfterItsFolder) {
  yxtest::Sandbox box;
  const yxtest::Outcome run = box.Yx({"init", "demo"});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(run.out,
            "initializing...\ninitialization done! \n"
            "you can now run \"cd demo && yx run main.go\" to start your journey, enjoy!\n");
  const std::string demo = box.Work() + "/demo";
  // Counts files and folders of the exported template, so adding or removing one in
  // template-single changes this number.
  EXPECT_EQ(EntriesBelow(demo), 75);
  EXPECT_THAT(yxtest::Sandbox::Read(demo + "/go.mod"), ::testing::StartsWith("module demo\n"));
  EXPECT_THAT(yxtest::Sandbox::Read(demo + "/main.go"), HasSubstr("\"demo/internal/cmd\""));
  // The rename has to reach every file, not only go.mod: one import left with the template's path
  // would break the build.
  for (const auto& [path, text] : Files(demo)) {
    EXPECT_THAT(text, Not(HasSubstr("github.com/yondo/template-single"))) << path;
  }
  EXPECT_TRUE(fs::is_regular_file(demo + "/internal/model/entity/.gitkeep"));
}

TEST(Init, MonoTemplatePrintsNoHint) {
  yxtest::Sandbox box;
  const yxtest::Outcome run = box.Yx({"init", "mono", "-m"});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  // The comparison is exact, so a hint printed after the last line would fail it.
  EXPECT_EQ(run.out, "initializing...\ninitialization done! \n");
  const std::string mono = box.Work() + "/mono";
  EXPECT_EQ(EntriesBelow(mono), 176);
  EXPECT_TRUE(fs::is_regular_file(mono + "/app/svc-template/manifest/sql/user.sql"));
  EXPECT_THAT(yxtest::Sandbox::Read(mono + "/app/job-template/main.go"),
              HasSubstr("\"mono/app/job-template/internal/cmd\""));
}

TEST(Init, WorkingFolderWithAllYesAsksNothing) {
  yxtest::Sandbox box;
  box.Write("old.txt", "kept\n");
  // Holds the template's module path so that the check below can tell whether the rename visited
  // this file.
  box.Write(".idea/workspace.xml", "github.com/yondo/template-single\n");
  const yxtest::Outcome run = box.Yx({"init", ".", "-y"});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(run.out,
            "initializing...\ninitialization done! \n"
            "you can now run \"yx run main.go\" to start your journey, enjoy!\n");
  EXPECT_EQ(yxtest::Sandbox::Read(box.Work() + "/old.txt"), "kept\n");
  // Not an overwriting run: only .git paths are spared.
  EXPECT_EQ(yxtest::Sandbox::Read(box.Work() + "/.idea/workspace.xml"), "work\n");
  // The name "." is resolved to the real path first, so the module is called after the sandbox's
  // folder "work".
  EXPECT_THAT(yxtest::Sandbox::Read(box.Work() + "/go.mod"), ::testing::StartsWith("module work\n"));
}

TEST(Init, NonEmptyFolderGoesOnOnlyOnYes) {
  const std::string question =
      "the folder \"demo\" is not empty, files might be overwrote, continue? [y/n]: ";
  struct Case {
    const char* answer;
    bool written;
  } cases[] = {{"n\n", false}, {"N\n", false}, {"\n", false}, {"", false}, {"maybe\n", false},
               {"y\n", true},  {"Y\n", true}};
  for (const Case& c : cases) {
    yxtest::Sandbox box;
    box.Write("demo/go.mod", "module github.com/yondo/template-single\n");
    box.Write("demo/.idea/misc.xml", "github.com/yondo/template-single\n");
    box.Write("demo/.git/config", "github.com/yondo/template-single\n");
    const std::map<std::string, std::string> before = Files(box.Work() + "/demo");
    const yxtest::Outcome run = box.Yx({"init", "demo"}, std::string(c.answer));
    // Refusing is not an error: the run ends with status 0 in both outcomes.
    EXPECT_EQ(run.status, 0) << c.answer << run.err;
    std::map<std::string, std::string> after = Files(box.Work() + "/demo");
    if (!c.written) {
      EXPECT_EQ(run.out, question) << c.answer;
      EXPECT_EQ(after, before) << c.answer;
      continue;
    }
    EXPECT_THAT(run.out, HasSubstr(question + "initializing...\n")) << c.answer;
    // Indexing adds an empty text for a missing path, so a lost file fails the comparison instead
    // of throwing; this is why the map is not const.
    EXPECT_THAT(after["go.mod"], ::testing::StartsWith("module demo\n"));
    // The template's .gitignore lists .idea/; .git is always spared.
    EXPECT_EQ(after[".idea/misc.xml"], before.at(".idea/misc.xml"));
    EXPECT_EQ(after[".git/config"], before.at(".git/config"));
  }
}

// Each template, its framework requirement replaced by the stub, builds and
// passes go vet offline.
TEST(Init, ProjectsOfBothTemplatesBuildWithTheStub) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"init", "demo"},
                                               std::vector<std::string>{"init", "mono", "-m"}}) {
    yxtest::Sandbox box;
    ASSERT_EQ(box.Yx(args).status, 0);
    // The go commands below must run inside the new module, so the sandbox's folder moves there.
    box.dir = box.Work() + "/" + args[1];
    // Write takes a path relative to the work folder, while Read takes a full one. The line break
    // before "replace" keeps the directive on its own line even if go.mod does not end with one.
    box.Write(args[1] + "/go.mod",
              yxtest::Sandbox::Read(box.dir + "/go.mod") + "\nreplace " + yxtest::kStubModule + " => " +
                  yxtest::StubFolder() + "\n");
    const std::string go = yxtest::GoFolder() + "/go";
    for (const char* step : {"build", "vet"}) {
      const yxtest::Outcome run = box.Exec(go, {step, "./..."});
      EXPECT_EQ(run.status, 0) << args[1] << ": go " << step << "\n" << run.out << run.err;
    }
  }
}

// A blank in the name reaches the go tool chain as part of one folder path.
// Go refuses a module path with a blank, so the updated project lies one
// folder below the one with the blank.
TEST(Init, NameWithABlankInitialisesAndUpdates) {
  yxtest::Sandbox box;
  // Two versions are served so that "@latest" has a choice to make; the check for v2.6.0 at the
  // end shows that the newer one won.
  box.ServeStub({"v2.5.0", "v2.6.0"});
  // Without -u the go tool is not run, so the module name with a blank goes through here.
  const yxtest::Outcome plain = box.Yx({"init", "my app"});
  ASSERT_EQ(plain.status, 0) << plain.out << plain.err;
  EXPECT_THAT(plain.out, HasSubstr("you can now run \"cd my app && yx run main.go\""));
  EXPECT_THAT(yxtest::Sandbox::Read(box.Work() + "/my app/go.mod"), ::testing::StartsWith("module my app\n"));

  const yxtest::Outcome run = box.Yx({"init", "my app/demo", "-u"});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_THAT(run.out, HasSubstr("initializing...\nupdate yondo...\n"));
  EXPECT_THAT(run.out, HasSubstr("initialization done! \n"));
  const std::string go_mod = yxtest::Sandbox::Read(box.Work() + "/my app/demo/go.mod");
  EXPECT_THAT(go_mod, ::testing::StartsWith("module demo\n"));
  EXPECT_THAT(go_mod, HasSubstr("github.com/yondo/yx/v2 v2.6.0"));
}

TEST(Init, NameIsRequired) {
  yxtest::Sandbox box;
  const yxtest::Outcome run = box.Yx({"init"});
  EXPECT_EQ(run.status, 1);
  // The run must fail before anything is written to the work folder.
  EXPECT_EQ(EntriesBelow(box.Work()), 0);
}

}  // namespace
