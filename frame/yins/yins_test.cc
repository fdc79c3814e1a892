/*
 * Runs yins::Database and yins::View against configurations written for each case and checks the
 * resulting groups, loggers, views and errors. The fixture switches the default configuration to a
 * new folder, which has to happen before the call under test, because a successfully built
 * instance is kept for its name. Raised turns a thrown panic into an error that can be compared.
 * The log test runs in a child process, so that its output can be searched.
 */
#include "frame/yins/yins.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "internal/rt/panic.h"
#include "internal/testutil/temp_folder.h"
#include "internal/testutil/testutil.h"
#include "os/ycfg/ycfg.h"
#include "os/ylog/ylog.h"

namespace {

// Each test points the default configuration at a file of its own folder.
// Every configuration a test uses gets a folder of its own: the contents of
// a rewritten file are cached until its change event arrives, which on a
// busy machine can come after the next read.
class Database : public testutil::TempFolder {
 protected:
  void Use(const std::string& name, const std::string& content) {
    ++step_;
    Write(Step() + "/" + name, content);
    UseStepFolder();
  }
  // Switches to a folder without any file, for the case of a missing configuration.
  void UseFolder() {
    ++step_;
    UseStepFolder();
  }

 private:
  std::string Step() const { return "step" + std::to_string(step_); }
  void UseStepFolder() {
    // UseFolder writes nothing, so the folder must be created before SetPath gets it; for an
    // existing folder this changes nothing.
    std::filesystem::create_directories(At(Step()));
    auto file = std::dynamic_pointer_cast<ycfg::AdapterFile>(ycfg::Instance()->GetAdapter().shared());
    // A failed ASSERT leaves just this helper, and the test body goes on.
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->SetPath(At(Step())), nullptr);
  }
  int step_ = 0;

 protected:
  // The error a call raised, or none.
  static rt::error Raised(const std::function<void()>& f) {
    // Exceptions other than rt::Panic pass through to the test.
    try {
      f();
    } catch (const rt::Panic& p) {
      if (rt::error err = p.value().AsError()) return err;
      return yerror::New("a panic that is no error");
    }
    return nullptr;
  }
};

TEST_F(Database, GroupsFromListsAndMaps) {
  // The list gives "default" two nodes and the map gives "other" one. The text under "skipped"
  // gives none, so no group is added, and "mixed" loses the number 1 and keeps one node.
  Use("config.json", R"({"database":{"default":[{"type":"default","name":"a"},{"type":"default","name":"b","role":"slave"}],
                          "other":{"type":"default","name":"c"},"skipped":"text","mixed":[1,{"type":"default"}]}})");
  rt::Ptr<ydb::DB> db = yins::Database();
  ASSERT_NE(db, nullptr);
  EXPECT_EQ(db.get(), yins::Database("").get());
  EXPECT_EQ(db->GetConfig().Name, "a");
  EXPECT_EQ(ydb::GetConfig("default").Len(), 2);
  EXPECT_EQ(ydb::GetConfig("other").Len(), 1);
  EXPECT_EQ(ydb::GetConfig("mixed").Len(), 1);
  EXPECT_EQ(ydb::GetConfig("skipped").Len(), 0);
  EXPECT_EQ(yins::Database("other")->GetConfig().Name, "c");
}

TEST_F(Database, LooseNodeKeyAndLinkOfTheWholeNode) {
  // Both entries are plain values and form no group, so the node as a whole becomes the single
  // node of "default". Its host "h" and name "d" come out of the link.
  Use("config.yaml", "DataBase:\n  Link: \"default:u:pw@tcp(h:1)/d\"\n  prefix: p_\n");
  rt::Ptr<ydb::DB> db = yins::Database();
  const ydb::ConfigGroup g = ydb::GetConfig("default");
  ASSERT_EQ(g.Len(), 1);
  EXPECT_EQ(g[0].Host, "h");
  EXPECT_EQ(g[0].Name, "d");
  EXPECT_EQ(db->GetPrefix(), "p_");
}

TEST_F(Database, GroupsTheProgramConfiguredStay) {
  Use("config.json", R"({"database":{"default":{"type":"default","name":"file"},"other":{"type":"default"}}})");
  ydb::ConfigNode mine{};
  mine.Type = "default";
  mine.Name = "mine";
  // Must come before the first Database() call, which would otherwise register the file's group
  // under this name.
  ydb::SetConfigGroup("default", {mine});
  EXPECT_EQ(yins::Database()->GetConfig().Name, "mine");
  EXPECT_EQ(ydb::GetConfig("other").Len(), 1);
}

TEST_F(Database, LoggerNodeSetsTheLoggerAndIsNoGroup) {
  Use("config.json", R"({"database":{"logger":{"level":"error"},"default":{"type":"default"}}})");
  rt::Ptr<ydb::DB> db = yins::Database();
  EXPECT_EQ(ydb::GetConfig("logger").Len(), 0);
  EXPECT_EQ(ydb::GetConfig("default").Len(), 1);
  auto logger = std::dynamic_pointer_cast<ylog::Logger>(db->GetLogger().shared());
  ASSERT_NE(logger, nullptr);
  // The expected level is taken from a second logger, so the test does not depend on its number.
  auto want = ylog::New();
  ASSERT_EQ(want->SetLevelStr("error"), nullptr);
  EXPECT_EQ(logger->GetLevel(), want->GetLevel());
}

TEST_F(Database, Failures) {
  // The order of these steps matters. The two cases of missing configuration need an empty ydb
  // registry, and the group "other" added further down stays registered, after which Build no
  // longer raises that error.
  UseFolder();
  rt::error err = Raised([] { (void)yins::Database(); });
  EXPECT_EQ(yerror::Code(err).Code(), 57);
  EXPECT_EQ(testutil::ErrorText(err).rfind("configuration not found, did you miss the configuration file or misspell "
                                           "the configuration file name: ",
                                           0),
            0u)
      << testutil::ErrorText(err);

  // The file now exists but has no database node, so the general message replaces the one about
  // the file.
  Use("config.json", R"({"server":{}})");
  err = Raised([] { (void)yins::Database(); });
  EXPECT_EQ(yerror::Code(err).Code(), 57);
  EXPECT_EQ(testutil::ErrorText(err), "database initialization failed: configuration missing for database node \"database\"");

  // A group whose node names no driver fails; the group stays configured.
  Use("config.json", R"({"database":{"other":{"type":"nosuch"}}})");
  err = Raised([] { (void)yins::Database("other"); });
  EXPECT_EQ(testutil::ErrorText(err).rfind("cannot find database driver for specified database type \"nosuch\"", 0), 0u)
      << testutil::ErrorText(err);

  Use("config.json", R"({"database":{"default":{"type":"default"}}})");
  // Build registers "default" from the file before it fails on "absent", so the call after this
  // one has a group to build from.
  err = Raised([] { (void)yins::Database("absent"); });
  EXPECT_EQ(yerror::Code(err).Code(), 56);
  // Nothing was kept: the next call builds.
  EXPECT_NE(yins::Database(), nullptr);
}

TEST(Logs, Child) {
  // In a normal run this test skips itself; Logs.NoPassword starts it with debug output on.
  if (!testutil::InChild("Logs.Child")) GTEST_SKIP() << "runs as a child of Logs.NoPassword";
  auto file = std::dynamic_pointer_cast<ycfg::AdapterFile>(ycfg::Instance()->GetAdapter().shared());
  file->SetContent(R"({"database":{"default":{"type":"default","pass":"Sup3rSecret"},
                                   "other":{"link":"default:root:Sup3rSecret@tcp(h:1)/d"}}})");
  ydb::ConfigNode mine{};
  mine.Type = "default";
  mine.Pass = "Sup3rSecret";
  mine.Link = "root:Sup3rSecret@tcp(h:1)/d";
  // Sends "default" through the branch that ignores the file and logs both the existing and the
  // new nodes, while "other" takes the branch that adds a group. The password is present in fields
  // as well as in links.
  ydb::SetConfigGroup("default", {mine});
  EXPECT_NE(yins::Database(), nullptr);
}

TEST(Logs, NoPassword) {
  const testutil::ChildRun run = testutil::RunThisTestInChild("Logs.Child", {"YX_DEBUG=1"});
  EXPECT_EQ(run.status, 0) << run.output;
  // These two messages prove that both branches logged their nodes; without them, the missing
  // password below would prove nothing.
  EXPECT_NE(run.output.find("add configuration for group: other"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("ignore configuration as it already exists for group: default"), std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find("Sup3rSecret"), std::string::npos) << run.output;
}

}  // namespace

namespace {

using Views = Database;

std::string Render(const rt::Ptr<yview::View>& view, const std::string& text) {
  auto [out, err] = view->ParseContent(rt::Background(), text, {{"a", "A"}});
  // An error's text takes the place of the output, so a failed comparison shows the reason.
  return err ? err->Error() : out;
}

TEST_F(Views, SettingsOfTheNameElseOfTheViewerNode) {
  // Each entry has its own delimiters, so "A" comes out only if the view got the settings of its
  // name. The capital in "Viewer" also tests the loose key match.
  Use("config.yaml",
      "Viewer:\n  default:\n    delimiters: [\"<%\", \"%>\"]\n  other:\n    delimiters: [\"${\", \"}\"]\n");
  EXPECT_EQ(Render(yins::View(), "<% .a %>"), "A");
  EXPECT_EQ(yins::View().get(), yins::View("default").get());
  EXPECT_EQ(Render(yins::View("other"), "${ .a }"), "A");
}

TEST_F(Views, TheViewerNodeItselfWithoutAnEntryOfTheName) {
  // There is no entry "third", so the delimiters come from the node itself.
  Use("config.yaml", "viewer:\n  delimiters: [\"[[\", \"]]\"]\n");
  EXPECT_EQ(Render(yins::View("third"), "[[ .a ]]"), "A");
}

TEST_F(Views, RejectedSettingsRaiseAndKeepNothing) {
  // The folder does not exist, which makes the view reject its settings.
  Use("config.yaml", "viewer:\n  bad:\n    paths: [\"/no/such/folder/for/views\"]\n");
  EXPECT_NE(Raised([] { (void)yins::View("bad"); }), nullptr);
  // Nothing was kept: the next call builds again, from a changed file.
  Write("fixed/config.yaml", "viewer:\n  bad:\n    delimiters: [\"${\", \"}\"]\n");
  auto file = std::dynamic_pointer_cast<ycfg::AdapterFile>(ycfg::Instance()->GetAdapter().shared());
  ASSERT_EQ(file->SetPath(At("fixed")), nullptr);
  EXPECT_EQ(Render(yins::View("bad"), "${ .a }"), "A");
}

}  // namespace
