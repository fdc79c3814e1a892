// yx pack: the written files read back by Go.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "cmd/yx/internal/cmd/build_test_support.h"
#include "cmd/yx/internal/yxtest/yxtest.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// Must match the prompt in cPack::Index word for word, with data.bin filled in.
constexpr const char* kQuestion = "path 'data.bin' is not empty, files might be overwrote, continue? [y/n]: ";

// A gzip stream begins with the bytes 1f 8b. rfind with position 0 looks at the start only, so it
// works as a prefix test.
bool IsGzip(const std::string& content) { return content.rfind("\x1f\x8b", 0) == 0; }

// Compiling and running a program against the packed source shows that the file is valid Go and
// that its entries can be read back, under names that keep the "public/" part.
TEST(Pack, GoFileAddsTheFilesBackInAProgram) {
  yxtest::Sandbox box;
  buildtest::SetUpProject(box, "readpack");
  box.Write("public/a.txt", "alpha");
  box.Write("public/sub/b.txt", "beta");
  const yxtest::Outcome run = box.Yx({"pack", "public", "packed/data.go"});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_THAT(run.out, HasSubstr("done!"));
  // No -n is given, so the package name comes from the folder of the destination.
  EXPECT_THAT(box.Read(box.Work() + "/packed/data.go"), StartsWith("package packed\n"));
  const yxtest::Outcome read = box.Exec(yxtest::GoFolder() + "/go", {"run", "main.go"});
  ASSERT_EQ(read.status, 0) << read.err;
  EXPECT_EQ(read.out, "public/a.txt\talpha\npublic/sub/b.txt\tbeta\n");
}

// Covers the choice between raw pack and Go source, and the failures that must write nothing. An
// explicit name wins over the .bin extension, and out/res.go takes its package from "out", a
// folder the test does not create.
TEST(Pack, DestinationDecidesTheForm) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string file;     // the file written
    std::string starts;   // its beginning; "gzip" for a raw pack
    std::string message;  // printed
  } cases[] = {
      {{"public", "data.bin", "-n", "x"}, 0, "data.bin", "package x\n", "done!"},
      {{"public", "data.bin"}, 0, "data.bin", "gzip", "done!"},
      {{"public", "out/res.go", "-p", "web"}, 0, "out/res.go", "package out\n", "done!"},
      {{"public", "d"}, 1, "", "", "DST path 'd' cannot be a directory"},
      {{"missing", "data.bin"}, 1, "", "", "pack failed: "},
  };
  for (const Case& c : cases) {
    // A new sandbox for each case keeps a data.bin written by one from raising the overwrite
    // question in the next.
    yxtest::Sandbox box;
    box.Write("public/a.txt", "alpha");
    // Gives the case with destination "d" a real directory to be refused.
    box.Folder("work/d");
    const yxtest::Outcome run = buildtest::YxWith(box, {"pack"}, c.args);
    const std::string what = ::testing::PrintToString(c.args);
    EXPECT_EQ(run.status, c.status) << what << run.out << run.err;
    EXPECT_THAT(run.out + run.err, HasSubstr(c.message)) << what;
    // An empty file name marks a failing case; data.bin must not be left behind, even when packing
    // had been started.
    if (c.file.empty()) {
      EXPECT_FALSE(fs::exists(box.Work() + "/data.bin")) << what;
      continue;
    }
    const std::string content = box.Read(box.Work() + "/" + c.file);
    if (c.starts == "gzip") {
      EXPECT_TRUE(IsGzip(content)) << what;
    } else {
      EXPECT_THAT(content, StartsWith(c.starts)) << what;
    }
  }
}

// Runs the overwrite question through refusals, an agreement and the -y option. A refusal is no
// failure, so each case expects status 0 and only the content of data.bin tells them apart.
TEST(Pack, OnlyYesReplacesAFileWithContent) {
  struct Case {
    std::vector<std::string> options;
    std::optional<std::string> answer;  // none: no question expected
    bool replaced;
  } cases[] = {
      {{}, "", false},
      {{}, "n", false},
      {{}, "whatever", false},
      {{}, "Y", true},
      {{"-y"}, std::nullopt, true},
  };
  for (const Case& c : cases) {
    yxtest::Sandbox box;
    box.Write("public/a.txt", "alpha");
    box.Write("data.bin", "old");
    const yxtest::Outcome run =
        buildtest::YxWith(box, {"pack", "public", "data.bin"}, c.options, c.answer.has_value() ? *c.answer + "\n" : "");
    // Labels the failure messages; the case without an answer is the one run with -y.
    const std::string what = c.answer.value_or("-y");
    EXPECT_EQ(run.status, 0) << what << run.out << run.err;
    if (c.answer.has_value()) {
      EXPECT_THAT(run.out, HasSubstr(kQuestion)) << what;
    } else {
      EXPECT_THAT(run.out, Not(HasSubstr(kQuestion))) << what;
    }
    const std::string content = box.Read(box.Work() + "/data.bin");
    // The old content is plain text, so a gzip start proves the replacement.
    EXPECT_EQ(IsGzip(content), c.replaced) << what;
    if (!c.replaced) {
      EXPECT_EQ(content, "old") << what;
    }
  }
}

// With -y the question is passed, so the failure comes from the packing itself. The list names a
// good source before the missing one, to show that nothing of the first reaches the destination.
TEST(Pack, FailureLeavesTheDestinationAsItWas) {
  yxtest::Sandbox box;
  box.Write("public/a.txt", "alpha");
  box.Write("data.bin", "old");
  const yxtest::Outcome run = box.Yx({"pack", "public,missing", "data.bin", "-y"});
  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(run.out + run.err, HasSubstr("pack failed: "));
  EXPECT_EQ(box.Read(box.Work() + "/data.bin"), "old");
}

// The file exists but holds nothing to lose. No answer is supplied, so a pack written here also
// shows that none was needed.
TEST(Pack, EmptyDestinationIsReplacedWithoutAQuestion) {
  yxtest::Sandbox box;
  box.Write("public/a.txt", "alpha");
  box.Write("data.bin", "");
  const yxtest::Outcome run = box.Yx({"pack", "public", "data.bin"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.out, Not(HasSubstr("is not empty")));
  EXPECT_TRUE(IsGzip(box.Read(box.Work() + "/data.bin")));
}

}  // namespace
