#include "cmd/yx/internal/utility/utils/utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "cmd/yx/internal/settings/settings.h"
#include "internal/rt/context.h"
#include "internal/rt/env.h"
#include "internal/testutil/temp_folder.h"
#include "internal/testutil/testutil.h"
#include "os/yfile/yfile.h"

namespace utils {
namespace {

const std::string kModule(settings::ModulePath());
constexpr std::string_view kGoMod = "module demo\n\ngo 1.19\n";

// A Go project of module demo in a fresh folder; the tool's messages are
// caught while Capture runs.
class GoProject : public testutil::TempFolder {
 protected:
  void SetUp() override {
    TempFolder::SetUp();
    rt::Setenv("GOPROXY", "off");
    rt::Setenv("GOFLAGS", "-mod=mod");
    Write("go.mod", kGoMod);
  }

  // What f printed through the tool's logger.
  static std::string Capture(const std::function<void()>& f) {
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
  }

  void TearDown() override {
    if (!saved_path_.empty()) rt::Setenv("PATH", saved_path_);
    TempFolder::TearDown();
  }

  // Puts first on PATH a goimports that appends a line to the file "runs"
  // each time it runs and hands over to the real one; that file's path.
  std::string CountGoimportsRuns() {
    const std::string real = yfile::SearchProgramInPath("goimports");
    EXPECT_FALSE(real.empty()) << "goimports is needed (scripts/setup installs it)";
    const std::string runs = At("runs");
    const std::string counter =
        Write("bin/goimports", "#!/bin/sh\necho run >> '" + runs + "'\nexec '" + real + "' \"$@\"\n");
    std::filesystem::permissions(counter, std::filesystem::perms::owner_all);
    saved_path_ = rt::Getenv("PATH");
    rt::Setenv("PATH", At("bin") + ":" + saved_path_);
    return runs;
  }

  // Holds the file's modification time in the past, so that a rewrite
  // shows whatever the clock's resolution.
  static void AgeFile(const std::string& path) {
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - std::chrono::hours(24));
  }

  std::string saved_path_;
};

constexpr std::string_view kMissingImport = "package main\n\nfunc main() { fmt.Println(\"x\") }\n";
constexpr std::string_view kWithImport = "package main\n\nimport \"fmt\"\n\nfunc main() { fmt.Println(\"x\") }\n";
constexpr std::string_view kBroken = "package main\n\nfunc main( {\n";
constexpr std::string_view kFormatted = "package main\n\nfunc f() {}\n";

TEST_F(GoProject, GoFmtAddsMissingStandardImport) {
  const std::string file = Write("main.go", kMissingImport);
  EXPECT_EQ(Capture([&] { GoFmt(file); }), "");
  EXPECT_EQ(Read(file), kWithImport);
  EXPECT_EQ(Names(), (std::vector<std::string>{"go.mod", "main.go"}));  // no temporary file left
}

TEST_F(GoProject, GoFmtKeepsBrokenFileAndNamesIt) {
  const std::string file = Write("bad.go", kBroken);
  AgeFile(file);
  const auto before = std::filesystem::last_write_time(file);
  const std::string log = Capture([&] { GoFmt(file); });
  EXPECT_EQ(Read(file), kBroken);
  EXPECT_EQ(std::filesystem::last_write_time(file), before);
  EXPECT_NE(log.find("error format \"" + file + "\" go files: " + file + ":3:"), std::string::npos) << log;
  EXPECT_EQ(log.find(".yxfmt"), std::string::npos) << log;
}

TEST_F(GoProject, GoFmtLeavesFilesThatNeedNothing) {
  struct Case {
    std::string name;
    std::string_view content;
  };
  const Case cases[] = {
      {"formatted.go", kFormatted},       // already formatted: not rewritten
      {"notes.txt", kMissingImport},      // not Go: left alone
      {"Makefile", "all:\n\tgo build\n"},
  };
  for (const Case& c : cases) {
    const std::string file = Write(c.name, c.content);
    AgeFile(file);
    const auto before = std::filesystem::last_write_time(file);
    EXPECT_EQ(Capture([&] { GoFmt(file); }), "") << c.name;
    EXPECT_EQ(Read(file), c.content) << c.name;
    EXPECT_EQ(std::filesystem::last_write_time(file), before) << c.name;
  }
}

TEST_F(GoProject, GoFmtFolderFormatsEveryGoFileBelow) {
  const std::string a = Write("a.go", kMissingImport);
  const std::string b = Write("sub/deep/b.go", "package deep\nfunc   f() {}\n");
  const std::string bad = Write("sub/bad.go", kBroken);
  const std::string text = Write("sub/readme.txt", "func   f() {}\n");
  const std::string log = Capture([&] { GoFmt(At("")); });
  EXPECT_EQ(Read(a), kWithImport);
  EXPECT_EQ(Read(b), "package deep\n\nfunc f() {}\n");
  EXPECT_EQ(Read(bad), kBroken);
  EXPECT_EQ(Read(text), "func   f() {}\n");
  EXPECT_NE(log.find("error format \"" + bad + "\" go files: " + bad + ":3:"), std::string::npos) << log;
  EXPECT_EQ(Names("sub"), (std::vector<std::string>{"bad.go", "deep", "readme.txt"}));
}

TEST_F(GoProject, GoFmtMissingFolderIsLogged) {
  const std::string missing = At("nowhere");
  EXPECT_NE(Capture([&] { GoFmt(missing); }).find("error format \"" + missing + "\" go files: "), std::string::npos);
  EXPECT_FALSE(yfile::Exists(missing));
}

TEST_F(GoProject, GoFmtSourcesWritesFormattedTextsAndReportsBrokenOnes) {
  const std::string kept = Write("kept.go", kFormatted);
  AgeFile(kept);
  const auto before = std::filesystem::last_write_time(kept);
  const std::vector<GoSource> sources = {
      {At("internal/cmd/main.go"), std::string(kMissingImport)},  // folder made
      {At("bad.go"), std::string(kBroken)},
      {kept, std::string(kFormatted)},
  };
  const std::string log = Capture([&] { GoFmtSources(sources); });
  EXPECT_EQ(Read(sources[0].path), kWithImport);
  EXPECT_EQ(Read(sources[1].path), kBroken);  // written as given
  EXPECT_EQ(std::filesystem::last_write_time(kept), before);
  EXPECT_NE(log.find("error format \"" + sources[1].path + "\" go files: " + sources[1].path + ":3:"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("main.go"), std::string::npos) << log;
  EXPECT_EQ(Names(), (std::vector<std::string>{"bad.go", "go.mod", "internal", "kept.go"}));
}

TEST_F(GoProject, GoFmtSourcesRunsOneFormatterForAThousandFiles) {
  const std::string runs = CountGoimportsRuns();
  // Ten files in each of a hundred packages, as the generators spread them.
  std::vector<GoSource> sources;
  for (int i = 0; i < 1000; ++i) {
    sources.push_back({At("pkg" + std::to_string(i / 10) + "/file_" + std::to_string(i) + ".go"),
                       "package pkg\nfunc   F" + std::to_string(i) + "() { fmt.Println() }\n"});
  }
  EXPECT_EQ(Capture([&] { GoFmtSources(sources); }), "");
  EXPECT_EQ(Read(runs), "run\n");
  EXPECT_EQ(Read(sources[999].path), "package pkg\n\nimport \"fmt\"\n\nfunc F999() { fmt.Println() }\n");
  EXPECT_EQ(Names("pkg99").size(), 10u);
}

TEST_F(GoProject, GoFmtSourcesSplitsALongArgumentList) {
  const std::string runs = CountGoimportsRuns();
  // Some 230 bytes of scratch file name each: about 230 KiB of arguments.
  std::vector<GoSource> sources;
  for (int i = 0; i < 1000; ++i) {
    sources.push_back({At("pkg" + std::to_string(i / 10) + "/" + std::string(190, 'n') + std::to_string(i) + ".go"),
                       "package pkg\nfunc   F" + std::to_string(i) + "() {}\n"});
  }
  EXPECT_EQ(Capture([&] { GoFmtSources(sources); }), "");
  const std::string count = Read(runs);
  EXPECT_GE(std::count(count.begin(), count.end(), '\n'), 2) << count;
  EXPECT_LE(std::count(count.begin(), count.end(), '\n'), 4) << count;
  for (const GoSource& source : sources) {
    EXPECT_EQ(Read(source.path).find("func   "), std::string::npos) << source.path;
  }
}

TEST_F(GoProject, GoFmtWithoutGoimportsKeepsTextsAndSaysWhy) {
  const std::string file = Write("main.go", kMissingImport);
  saved_path_ = rt::Getenv("PATH");
  rt::Setenv("PATH", At("empty"));
  const std::string log = Capture([&] { GoFmt(file); });
  EXPECT_EQ(Read(file), kMissingImport);
  EXPECT_NE(log.find("error format \"" + file + "\" go files: goimports not found"), std::string::npos) << log;
}

TEST_F(GoProject, GoModTidyRunsInTheFolder) {
  // Tidying adds the missing go line: the command ran in that folder.
  const std::string folder = At("my project's");
  const std::string go_mod = Write("my project's/go.mod", "module demo\n");
  Write("my project's/main.go", "package main\n\nfunc main() {}\n");
  EXPECT_EQ(testutil::ErrorText(GoModTidy(rt::Background(), folder)), "<nil>");
  EXPECT_NE(Read(go_mod).find("\ngo 1."), std::string::npos) << Read(go_mod);
  EXPECT_EQ(Read(At("go.mod")), kGoMod);
  EXPECT_NE(testutil::ErrorText(GoModTidy(rt::Background(), At("missing"))), "<nil>");
}

TEST_F(GoProject, IsFileDoNotEdit) {
  struct Case {
    std::string name;
    const char* content;  // nullptr: no such file
    bool want;
  };
  const Case cases[] = {
      {"absent.go", nullptr, true},
      {"gen.go", "// Code generated and maintained by Yondo CLI tool. DO NOT EDIT.\npackage x\n", true},
      {"marker_inside.go", "package x\n// DO NOT EDIT\n", true},
      {"once.go", "// This is auto-generated by Yondo CLI tool only once. Fill this file as you wish.\n", false},
      {"empty.go", "", false},
      {"lower.go", "// do not edit\n", false},
  };
  for (const Case& c : cases) {
    const std::string path = c.content ? Write(c.name, c.content) : At(c.name);
    EXPECT_EQ(IsFileDoNotEdit(path), c.want) << c.name;
  }
}

TEST_F(GoProject, ReplaceGeneratedContentYXV2) {
  const std::string q = "\"" + kModule;
  struct Case {
    std::string name;
    std::string before;
    std::string after;
  };
  const Case cases[] = {
      {"root.go", "import " + q + "\"\n", "import " + q + "/v2\"\n"},
      {"pkgs.go", "import (\n\t" + q + "/os/yctx\"\n\t" + q + "/contrib/drivers/mysql\"\n\t" + q + "\"\n)\n",
       "import (\n\t" + q + "/v2/os/yctx\"\n\t" + q + "/contrib/drivers/mysql\"\n\t" + q + "/v2\"\n)\n"},
      {"already.go", "import (\n\t" + q + "/v2/os/yctx\"\n\t" + q + "/net/yhttp\"\n)\n",
       "import (\n\t" + q + "/v2/os/yctx\"\n\t" + q + "/net/yhttp\"\n)\n"},
      {"other.go", "import \"example.com/" + kModule + "/x\"\n", "import \"example.com/" + kModule + "/x\"\n"},
      {"sub/deep.go", "import " + q + "/errors/ycode\"\n", "import " + q + "/v2/errors/ycode\"\n"},
      {"notes.txt", "import " + q + "/os/yctx\"\n", "import " + q + "/os/yctx\"\n"},
  };
  for (const Case& c : cases) Write(c.name, c.before);
  EXPECT_EQ(testutil::ErrorText(ReplaceGeneratedContentYXV2(At(""))), "<nil>");
  for (const Case& c : cases) EXPECT_EQ(Read(At(c.name)), c.after) << c.name;
  EXPECT_NE(testutil::ErrorText(ReplaceGeneratedContentYXV2(At("missing"))), "<nil>");
}

TEST_F(GoProject, GetImportPath) {
  Write("main.go", "package main\n");
  Write("internal/dao/user.go", "package dao\n");
  Write("other/go.mod", "module  example.com/other \t\r\n");
  Write("other/api/v1/api.go", "package v1\n");
  Write("nomodule/go.mod", "// comment first\nmodule demo\n");
  Write("nomodule/x/a.go", "package x\n");
  struct Case {
    std::string rel;
    std::string want;
  };
  const Case cases[] = {
      {"main.go", "demo"},
      {"internal/dao", "demo/internal/dao"},
      {"internal/dao/", "demo/internal/dao"},
      {"internal/dao/user.go", "demo/internal/dao"},
      {"internal/service/new", "demo/internal/service/new"},  // made
      {"other/api/v1", "example.com/other/api/v1"},
      {"other/api/v1/api.go", "example.com/other/api/v1"},
      {"nomodule/x", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(GetImportPath(At(c.rel)), c.want) << c.rel;
  EXPECT_TRUE(yfile::IsDir(At("internal/service/new")));
}

TEST_F(GoProject, GetModPathLooksUpward) {
  Write("internal/dao/user.go", "package dao\n");
  const std::string root = yfile::RealPath(At(""));
  const std::string cwd = yfile::Pwd();
  for (const std::string& rel : {"", "internal", "internal/dao"}) {
    ASSERT_EQ(testutil::ErrorText(yfile::Chdir(yfile::Join(root, rel))), "<nil>");
    EXPECT_EQ(GetModPath(), yfile::Join(root, "go.mod")) << rel;
  }
  ASSERT_EQ(testutil::ErrorText(yfile::Chdir(cwd)), "<nil>");
}

}  // namespace
}  // namespace utils
