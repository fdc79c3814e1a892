/*
 * Tests views from the outside: templates are written to a temporary folder or given as texts,
 * rendered, and the output or error text is compared. The helpers fold a result and its error into
 * one string, so a failed render shows up as a plain mismatch. Tests of the default folder run in
 * a child process with its own environment, and the test of changes on disk polls, since the view
 * learns of a change some time after it happens.
 */
#include "os/yview/yview.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "i18n/yi18n/yi18n.h"
#include "internal/rt/func.h"
#include "internal/testutil/temp_folder.h"
#include "internal/testutil/testutil.h"
#include "os/yfile/yfile.h"
#include "os/yres/yres.h"

namespace {

using yview::View;

// Fixture for tests that need files: Write puts a file under dir_ and returns its path, and At
// gives the path of a name there.
class Views : public testutil::TempFolder {
 protected:
  // A view over the test's folder, without translation.
  rt::Ptr<View> NewView() {
    rt::Ptr<View> view = yview::New(dir_.string());
    // A new view starts with the shared translation manager; without it the output is the
    // template's own text.
    view->SetI18n(nullptr);
    return view;
  }
};

// Sets an environment variable for one test.
class ScopedEnv {
 public:
  // The variable is removed at the end of the scope, not set back to an earlier value. The name is
  // kept as a pointer, so it has to outlive the object, as a literal does.
  ScopedEnv(const char* name, const char* value) : name_(name) { setenv(name, value, 1); }
  ~ScopedEnv() { unsetenv(name_); }

 private:
  const char* name_;
};

// Puts a new file in place of path with one rename from outside its folder,
// so that the folder sees one event.
void ReplaceFile(const std::string& path, std::string_view content) {
  // For /tmp/x/page.html and process 12 the staged file is /tmp/page.html.staged.12, one level
  // above the watched folder. Writing it there causes no event in the folder, and the process id
  // keeps parallel runs apart.
  const std::string staged = path + ".staged." + std::to_string(::getpid());
  const std::string outside = yfile::Join(yfile::Dir(yfile::Dir(path)), yfile::Basename(staged));
  ASSERT_EQ(yfile::PutContents(outside, content), nullptr);
  // A rename within one file system is atomic, so a reader gets the old text or the new one, never
  // a half-written file.
  ASSERT_EQ(std::rename(outside.c_str(), path.c_str()), 0);
}

// An error comes back as "error: " and its text, so one comparison covers both outcomes.
std::string Render(const rt::Ptr<View>& view, std::string_view file, const rt::AnyMap& params = {}) {
  auto [out, err] = view->Parse(rt::Background(), file, params);
  return err ? "error: " + err->Error() : out;
}

std::string RenderContent(const rt::Ptr<View>& view, std::string_view text, const rt::AnyMap& params = {}) {
  auto [out, err] = view->ParseContent(rt::Background(), text, params);
  return err ? "error: " + err->Error() : out;
}

TEST_F(Views, RendersVariablesParametersAndTheFrameworkVersion) {
  rt::Ptr<View> view = NewView();
  view->Assign("who", "view");
  view->Assigns(rt::AnyMap{{"marker", "a<no value>b"}});
  // An assigned variable wins over a parameter of the same name, and a parameter counts where
  // nothing is assigned. A missing value prints nothing; the text "<no value>" is removed even
  // when it comes from a variable, so "a<no value>b" gives "ab".
  const struct {
    std::string text;
    rt::AnyMap params;
    std::string want;
  } cases[] = {
      {"{{.YX.version}}", {}, "v2.5.0"},
      {"{{.who}}", rt::AnyMap{{"who", "param"}}, "view"},
      {"{{.only}}", rt::AnyMap{{"only", "param"}}, "param"},
      {"[{{.missing}}]", {}, "[]"},
      {"{{.marker}}", {}, "ab"},
  };
  for (const auto& c : cases) EXPECT_EQ(RenderContent(view, c.text, c.params), c.want) << c.text;
}

// A file is found in the search folder itself, in its template folder, in its resource/template
// folder, or by its full path.
TEST_F(Views, RendersFilesOfTheSearchFoldersAndTheirSubFolders) {
  Write("page.html", "page {{.n}}");
  Write("template/sub.html", "sub");
  Write("resource/template/deep.html", "deep");
  // An empty file must render as empty text and not count as missing.
  Write("empty.html", "");
  rt::Ptr<View> view = NewView();
  EXPECT_EQ(Render(view, "page.html", rt::AnyMap{{"n", 1}}), "page 1");
  EXPECT_EQ(Render(view, "sub.html"), "sub");
  EXPECT_EQ(Render(view, "deep.html"), "deep");
  EXPECT_EQ(Render(view, At("page.html"), rt::AnyMap{{"n", 2}}), "page 2");
  EXPECT_EQ(Render(view, "empty.html"), "");
  view->SetDefaultFile("page.html");
  auto [out, err] = view->ParseDefault(rt::Background(), rt::AnyMap{{"n", 3}});
  EXPECT_EQ(out, "page 3");
}

TEST_F(Views, NeitherFileNorTextFails) {
  auto [out, err] = NewView()->ParseOption(rt::Background(), yview::Option{});
  EXPECT_EQ(testutil::ErrorText(err), "template file cannot be empty");
}

TEST_F(Views, AMissingFileFailsAndListsTheSearchedFolders) {
  const std::string second = yfile::Join(dir_.string(), "second");
  // Writing a file creates the folder, which AddPath would otherwise refuse.
  Write("second/x.txt", "");
  rt::Ptr<View> view = NewView();
  ASSERT_EQ(view->AddPath(second), nullptr);
  ::testing::internal::CaptureStdout();
  auto [out, err] = view->Parse(rt::Background(), "missing.html");
  const std::string logged = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(testutil::ErrorText(err), "template file \"missing.html\" not found");
  EXPECT_EQ(yerror::Code(err), ycode::CodeInvalidParameter);
  const std::string folder = dir_.string();
  EXPECT_NE(logged.find("cannot find template file \"missing.html\" in following paths:\n1. " + folder +
                        "/\n2. " + folder + "/template/\n3. " + folder + "/resource/template\n4. " + second +
                        "/\n5. " + second + "/template/\n6. " + second + "/resource/template\n"),
            std::string::npos)
      << logged;

  // The option takes effect on a view that already exists. It silences the printed list, while the
  // returned error stays the same.
  ScopedEnv off("YX_YVIEW_ERRORPRINT", "false");
  ::testing::internal::CaptureStdout();
  auto [out2, err2] = view->Parse(rt::Background(), "missing.html");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testutil::ErrorText(err2), "template file \"missing.html\" not found");
}

TEST(DefaultFolder, AMissingOptionFolderLeavesNoSearchFolder) {
  if (!testutil::InChild("DefaultFolder.Child")) {
    // The option is passed in the environment of a new process, so the view there is made with it
    // from the start.
    const testutil::ChildRun run =
        testutil::RunThisTestInChild("DefaultFolder.Child", {"YX_YVIEW_PATH=/nonexistent/yview/folder"});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Template directory path does not exist: /nonexistent/yview/folder"),
              std::string::npos)
        << run.output;
    // The missing option folder is not replaced by the working directory, so the lookup has no
    // place to search at all.
    EXPECT_NE(run.output.find("cannot find template file \"nowhere.html\" with no path set/add"), std::string::npos)
        << run.output;
  }
}

TEST(DefaultFolder, Child) {
  // Run directly, without the parent's environment, the expectations would not apply, so the test
  // skips itself.
  if (!testutil::InChild("DefaultFolder.Child")) GTEST_SKIP() << "runs as a child of DefaultFolder";
  rt::Ptr<View> view = yview::New();
  auto [out, err] = view->Parse(rt::Background(), "nowhere.html");
  EXPECT_EQ(testutil::ErrorText(err), "template file \"nowhere.html\" not found");
}

TEST_F(Views, SettingFoldersFailsForWhatIsNoFolder) {
  const std::string file = Write("file.txt", "x");
  rt::Ptr<View> view = NewView();
  // Both calls share one check, and the message names the one that was used. The plain file
  // exists, so it fails for its type and not for being absent.
  const struct {
    bool add;
    std::string path;
    std::string want;
  } cases[] = {
      {false, "/no/such/folder", "View.SetPath failed: path \"/no/such/folder\" does not exist"},
      {true, "/no/such/folder", "View.AddPath failed: path \"/no/such/folder\" does not exist"},
      {false, file, "View.SetPath failed: path \"" + file + "\" should be directory type"},
      {true, file, "View.AddPath failed: path \"" + file + "\" should be directory type"},
  };
  ScopedEnv off("YX_YVIEW_ERRORPRINT", "0");
  for (const auto& c : cases) {
    rt::error err = c.add ? view->AddPath(c.path) : view->SetPath(c.path);
    EXPECT_EQ(testutil::ErrorText(err), c.want);
    EXPECT_EQ(yerror::Code(err), ycode::CodeInvalidParameter);
  }
  // The refused calls must leave the search list as it was: a page written afterwards is still
  // found in the first folder.
  Write("page.html", "still here");
  EXPECT_EQ(Render(view, "page.html"), "still here");
}

TEST_F(Views, SettingsFromAMap) {
  Write("one/a.html", "[[.x]] [[.y]]");
  rt::Ptr<View> view = NewView();
  EXPECT_EQ(testutil::ErrorText(view->SetConfigWithMap(rt::AnyMap{})), "configuration cannot be empty");
  // The keys are matched loosely: "Path" with a single text fills the list of paths, and
  // "default-file" fills DefaultFile. The page needs all four settings, since x comes from data, y
  // from the call, and its actions use the new delimiters.
  ASSERT_EQ(view->SetConfigWithMap(rt::AnyMap{{"Path", At("one")},
                                              {"data", rt::AnyMap{{"x", "X"}}},
                                              {"default-file", "a.html"},
                                              {"delimiters", rt::AnyList{"[[", "]]"}}}),
            nullptr);
  EXPECT_EQ(view->GetDefaultFile(), "a.html");
  auto [out, err] = view->ParseDefault(rt::Background(), rt::AnyMap{{"y", "Y"}});
  EXPECT_EQ(testutil::ErrorText(err), "<nil>");
  EXPECT_EQ(out, "X Y");
  ScopedEnv off("YX_YVIEW_ERRORPRINT", "0");
  // Configured paths are added through AddPath, as the message shows, and its error is passed on.
  EXPECT_EQ(testutil::ErrorText(view->SetConfigWithMap(rt::AnyMap{{"paths", rt::AnyList{"/no/such"}}})),
            "View.AddPath failed: path \"/no/such\" does not exist");
}

TEST_F(Views, FolderTemplatesAreCallableAndTheirFaultsNamed) {
  Write("page.html", R"({{template "row" .}}|{{template "cell"}})");
  Write("parts/rows.html", R"({{define "row"}}row {{.n}}{{end}})");
  Write("cells.html", R"({{define "cell"}}cell{{end}})");
  // Defines the same name with another extension; it must not replace the one in cells.html.
  Write("other.txt", R"({{define "cell"}}never{{end}})");
  rt::Ptr<View> view = NewView();
  // "row" comes from a subfolder and "cell" from a neighbouring file, so both were parsed along
  // with the page.
  EXPECT_EQ(Render(view, "page.html", rt::AnyMap{{"n", 7}}), "row 7|cell");

  const std::string broken = Write("sub/broken.html", "{{if}}");
  // The first view already holds its parsed templates; a new view has its own and so has to read
  // the broken file.
  rt::Ptr<View> second = NewView();
  const std::string got = Render(second, "page.html");
  // The page does not call the broken file, yet rendering fails because the whole folder is parsed
  // together. The error must name the file at fault, not the page.
  EXPECT_NE(got.find(broken), std::string::npos) << got;
  yview::Option orphan;
  orphan.File = "cells.html";
  // Rendered alone, cells.html is not touched by its broken neighbour. It holds just a define, so
  // the output is empty.
  orphan.Orphan = true;
  auto [out, err] = second->ParseOption(rt::Background(), orphan);
  EXPECT_EQ(testutil::ErrorText(err), "<nil>");
  EXPECT_EQ(out, "");
}

TEST_F(Views, AFileFailingToParseNamesItsPath) {
  const std::string page = Write("bad.html", "{{.x");
  // The template is named by its full path, and the 1 after it is the line of the open action.
  EXPECT_EQ(Render(NewView(), "bad.html"), "error: template: " + page + ":1: unclosed action");
}

TEST_F(Views, AChangeOnDiskIsParsedAgainOnce) {
  const std::string page = Write("page.html", "old");
  rt::Ptr<View> view = NewView();
  // The first render fills the caches, so the count taken next already includes this build.
  ASSERT_EQ(Render(view, "page.html"), "old");
  const rt::Int before = yview::testing::FolderTemplateBuilds();
  ReplaceFile(page, "new");
  // The change is noticed through a watch, some time after the rename, so the test polls until the
  // new text appears.
  EXPECT_TRUE(testutil::WaitFor([&] { return Render(view, "page.html") == "new"; }));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Render(view, "page.html"), "new");
  // One change costs one build, however many renders follow. This relies on ReplaceFile causing a
  // single event, since a second one could empty the caches again and raise the count.
  EXPECT_EQ(yview::testing::FolderTemplateBuilds(), before + 1);
  // A second change must be noticed as well, so the watch has to outlast the first one.
  ReplaceFile(page, "newer");
  EXPECT_TRUE(testutil::WaitFor([&] { return Render(view, "page.html") == "newer"; }));
}

TEST_F(Views, DelimitersAndEscapingModeGetObjectsOfTheirOwn) {
  Write("page.html", "{{.v}}<%.v%>");
  rt::Ptr<View> view = NewView();
  const rt::AnyMap params{{"v", "<b>"}};
  // With the default delimiters the second half of the page is plain text.
  EXPECT_EQ(Render(view, "page.html", params), "<b><%.v%>");
  view->SetDelimiters("<%", "%>");
  // The page was already parsed with the old delimiters. Were they not part of the cache key, the
  // earlier output would come back here.
  EXPECT_EQ(Render(view, "page.html", params), "{{.v}}<b>");
  rt::Ptr<View> html = NewView();
  html->SetAutoEncode(true);
  // The escaping engine also rewrites the literal "<" before the percent sign, since it opens no
  // tag; the ">" stays.
  EXPECT_EQ(Render(html, "page.html", params), "&lt;b&gt;&lt;%.v%>");
  EXPECT_EQ(RenderContent(html, "{{.v}}", params), "&lt;b&gt;");
  EXPECT_EQ(RenderContent(view, "<%.v%>", params), "<b>");
}

TEST_F(Views, AMissingValuePrintsNothingInAutoEncodeMode) {
  Write("page.html", R"(<a title="{{.missing}}">{{.missing}}</a>)");
  rt::Ptr<View> view = NewView();
  view->SetAutoEncode(true);
  EXPECT_EQ(Render(view, "page.html"), R"(<a title=""></a>)");
  const rt::AnyMap params{{"m", rt::AnyMap{{"a", 1}}}, {"marked", "a<no value>b"}};
  // The missing value reaches the output by different routes: an index call, a variable, a nested
  // map, a template argument and a pipe. The last case has the marker inside a real value, which
  // must go from both the attribute and the body.
  const struct {
    std::string text;
    std::string want;
  } cases[] = {
      {R"({{index . "missing"}})", ""},
      {R"({{$x := .missing}}{{$x}})", ""},
      {R"({{with .m}}{{.missing}}{{end}})", ""},
      {R"({{template "t" .missing}}{{define "t"}}{{.}}{{end}})", ""},
      {R"({{.missing | html}})", ""},
      {R"(<p title="{{.marked}}">{{.marked}}</p>)", R"(<p title="ab">ab</p>)"},
  };
  for (const auto& c : cases) EXPECT_EQ(RenderContent(view, c.text, params), c.want) << c.text;
}

TEST_F(Views, TheResultIsTranslated) {
  Write("i18n/en.toml", "hello = \"Hello\"\n");
  Write("i18n/fr.toml", "hello = \"Bonjour\"\n");
  rt::Ptr<yi18n::Manager> manager = yi18n::New();
  ASSERT_EQ(manager->SetPath(At("i18n")), nullptr);
  manager->SetLanguage("en");
  rt::Ptr<View> view = NewView();
  view->SetI18n(manager);
  EXPECT_EQ(RenderContent(view, "{#hello}!"), "Hello!");
  // The I18nLanguage parameter overrides the manager's language for this one render.
  EXPECT_EQ(RenderContent(view, "{#hello}!", rt::AnyMap{{"I18nLanguage", "fr"}}), "Bonjour!");
  // A language carried by the context works the same way, and templates can read it as a variable.
  auto [out, err] = view->ParseContent(yi18n::WithLanguage(rt::Background(), "fr"), "{#hello} {{.I18nLanguage}}");
  EXPECT_EQ(out, "Bonjour fr");
}

TEST_F(Views, TextsDoNotShareTheirDefines) {
  rt::Ptr<View> view = NewView();
  EXPECT_EQ(RenderContent(view, R"({{define "x"}}A{{end}}{{template "x"}})"), "A");
  // The "x" of the text before must not be visible here, so the call to it fails.
  const std::string got = RenderContent(view, R"({{template "x"}})");
  // Searching backwards from position 0 can match just at the start, so this checks the prefix.
  EXPECT_EQ(got.rfind("error: template parsing failed: ", 0), 0u) << got;
  EXPECT_EQ(RenderContent(view, R"({{define "x"}}B{{end}}{{template "x"}})"), "B");
}

TEST_F(Views, TextsRenderedTogetherKeepTheirOwnBodies) {
  rt::Ptr<View> view = NewView();
  std::vector<std::thread> threads;
  // Each thread counts in its own slot, so the counters need no lock.
  std::vector<int> wrong(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        // Thread 2 in round 9 renders "t2 {{.n}}" with n = 9 % 7 = 2 and expects "t2 2". A body
        // mixed up between threads would show another thread's number.
        const std::string text = "t" + std::to_string(t) + " {{.n}}";
        if (RenderContent(view, text, rt::AnyMap{{"n", i % 7}}) != "t" + std::to_string(t) + " " + std::to_string(i % 7))
          ++wrong[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

TEST_F(Views, TwoViewsWithOtherFunctionsOverOneFolder) {
  Write("page.html", "{{greet}} {{include \"part.html\"}}");
  Write("a/part.html", "part of a");
  Write("b/part.html", "part of b");
  rt::Ptr<View> first = NewView();
  rt::Ptr<View> second = NewView();
  // Both views read the same page.html, but part.html is found in a different second folder for
  // each.
  ASSERT_EQ(first->AddPath(At("a")), nullptr);
  ASSERT_EQ(second->AddPath(At("b")), nullptr);
  // The functions are bound before the first render, because a text naming an unknown function
  // does not parse.
  first->BindFunc("greet", rt::Func<std::string()>([] { return std::string("one"); }));
  second->BindFunc("greet", rt::Func<std::string()>([] { return std::string("two"); }));
  // The page has one path for both views, so its parsed form must be kept apart per view;
  // otherwise the second would greet with "one". The include goes back through the view that
  // renders the page.
  EXPECT_EQ(Render(first, "page.html"), "one part of a");
  EXPECT_EQ(Render(second, "page.html"), "two part of b");
  EXPECT_EQ(RenderContent(first, "{{greet}}"), "one");
  EXPECT_EQ(RenderContent(second, "{{greet}}"), "two");
}

TEST_F(Views, IncludeOfAMissingFileShowsTheError) {
  ScopedEnv off("YX_YVIEW_ERRORPRINT", "false");
  // A failing include does not fail the render; its error text stands in the output in place of
  // the file.
  EXPECT_EQ(RenderContent(NewView(), R"([{{include "gone.html"}}])"), "[template file \"gone.html\" not found]");
}

TEST_F(Views, PackedFilesComeFirstAndAreCallableByTheirEntryNames) {
  Write("pack/vt_page.html", R"({{template "row" .}}|{{template "template/vt_parts/cell.html"}})");
  Write("pack/vt_parts/cell.html", R"({{define "row"}}row {{.n}}{{end}}cell)");
  // The prefix becomes part of the entry names, so vt_parts/cell.html is called as
  // template/vt_parts/cell.html.
  auto [pack, err] = yres::PackWithOption(At("pack"), {.Prefix = "template"});
  ASSERT_EQ(err, nullptr);
  ASSERT_EQ(yres::Add(rt::View(pack)), nullptr);
  // The same name on disk must lose to the packed file.
  Write("vt_page.html", "from disk");
  EXPECT_EQ(Render(NewView(), "vt_page.html", rt::AnyMap{{"n", 3}}), "row 3|cell");
}

TEST(Instance, OneViewPerName) {
  // An empty name and "default" give the same object, not just equal views.
  EXPECT_EQ(yview::Instance(), yview::Instance("default"));
  EXPECT_NE(yview::Instance("other"), yview::Instance());
}

}  // namespace
