// yx build with the real Go tool chain.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "cmd/yx/internal/cmd/build_test_support.h"
#include "cmd/yx/internal/yxtest/yxtest.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

using buildtest::Count;

// Runs each option set in a fresh sandbox, so a binary found there comes from that run. The cases
// cover two architectures, a version folder, a system that matches no table entry (a successful
// run with nothing built), the host build, and -o taking precedence over -n.
TEST(Build, BuildsTheSelectedTargetsIntoTheirFolders) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> lines;  // printed, in this order
    // Paths below the working folder; their number is also the expected number of go build lines.
    std::vector<std::string> outputs;
  } cases[] = {
      {{"-s", "linux", "-a", "amd64,arm64"},
       {"start building...", "go build -o ./temp/linux_amd64/main main.go", "go build -o ./temp/linux_arm64/main main.go",
        "done!"},
       {"temp/linux_amd64/main", "temp/linux_arm64/main"}},
      {{"-s", "linux", "-a", "amd64", "-v", "1.0"}, {"go build -o ./temp/1.0/linux_amd64/main main.go", "done!"},
       {"temp/1.0/linux_amd64/main"}},
      {{"-s", "nope"}, {"start building...", "done!"}, {}},
      {{}, {"go build -o main main.go", "done!"}, {"main"}},
      {{"-n", "app", "-o", "bin/tool"}, {"go build -o bin/tool main.go", "done!"}, {"bin/tool"}},
  };
  for (const Case& c : cases) {
    yxtest::Sandbox box;
    buildtest::SetUpProject(box, "hello");
    const yxtest::Outcome run = buildtest::YxWith(box, {"build", "main.go"}, c.args);
    const std::string what = ::testing::PrintToString(c.args);
    ASSERT_EQ(run.status, 0) << what << run.out << run.err;
    // RunTarget cuts the linker option out of the line it prints. It carries the build time and
    // would otherwise stand between the output and main.go, so the expected lines could not match.
    EXPECT_THAT(run.out, Not(HasSubstr("-ldflags"))) << what;
    std::size_t at = 0;
    for (const std::string& line : c.lines) {
      // Each search starts at the previous hit, which makes the order of the lines part of the
      // check.
      at = run.out.find(line, at);
      ASSERT_NE(at, std::string::npos) << what << ": " << line << "\n" << run.out;
    }
    EXPECT_EQ(Count(run.out, "go build "), c.outputs.size()) << what << run.out;
    for (const std::string& output : c.outputs) EXPECT_TRUE(fs::is_regular_file(box.Work() + "/" + output)) << output;
  }
}

// Without -ew both targets are tried and reported before the command ends with status 1. With -ew
// the process exits at the first failure, which is amd64 because the table lists linux/amd64
// before linux/arm64.
TEST(Build, FailedTargetsEndWithStatusOneAfterEveryTarget) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> failures;
  } cases[] = {
      {{"-s", "linux", "-a", "amd64,arm64"}, {"os:linux, arch:amd64", "os:linux, arch:arm64"}},
      {{"-s", "linux", "-a", "amd64,arm64", "-ew"}, {"os:linux, arch:amd64"}},
  };
  for (const Case& c : cases) {
    yxtest::Sandbox box;
    buildtest::SetUpProject(box, "broken");
    const yxtest::Outcome run = buildtest::YxWith(box, {"build", "main.go"}, c.args);
    const std::string what = ::testing::PrintToString(c.args);
    EXPECT_EQ(run.status, 1) << what << run.out << run.err;
    // The comma keeps the closing summary, "failed to build 2 of 2 targets", out of the count.
    EXPECT_EQ(Count(run.out, "failed to build, "), c.failures.size()) << what << run.out;
    for (const std::string& failure : c.failures) {
      EXPECT_THAT(run.out, HasSubstr("failed to build, " + failure + ", error:\n")) << what;
    }
    EXPECT_THAT(run.out, HasSubstr("undefined: undefinedFunction")) << what;
    EXPECT_THAT(run.out, Not(HasSubstr("done!"))) << what;
  }
}

// ios/amd64 does not link without cgo on this kind of machine.
TEST(Build, AllSystemsWithOneArchitecture) {
  yxtest::Sandbox box;
  buildtest::SetUpProject(box, "hello");
  // Ten table entries have amd64; android is listed with arm alone and drops out.
  const yxtest::Outcome run = box.Yx({"build", "main.go", "-s", "all", "-a", "amd64"});
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  EXPECT_EQ(Count(run.out, "go build "), 10u) << run.out;
  EXPECT_EQ(Count(run.out, "failed to build, "), 1u) << run.out;
  EXPECT_THAT(run.out, HasSubstr("failed to build, os:ios, arch:amd64, error:\n"));
  // Both streams are searched, so the test does not depend on which one carries the fatal message.
  EXPECT_THAT(run.out + run.err, HasSubstr("failed to build 1 of 10 targets"));
  std::size_t at = 0;
  for (const char* system :
       {"darwin", "freebsd", "linux", "netbsd", "openbsd", "windows", "dragonfly", "plan9", "solaris"}) {
    const std::string output =
        std::string("temp/") + system + "_amd64/main" + (std::string(system) == "windows" ? ".exe" : "");
    EXPECT_TRUE(fs::is_regular_file(box.Work() + "/" + output)) << output;
    // A miss sets at to npos, so the systems after it fail as well; the first failure reported is
    // the one to look at.
    at = run.out.find("go build -o ./" + output + " main.go", at);
    EXPECT_NE(at, std::string::npos) << "built in the table's order: " << output;
  }
}

// A host build carries no platform of its own, so the names in its message come from asking go
// env. The test asks the same question and compares the answers.
TEST(Build, FailedHostBuildNamesTheHost) {
  yxtest::Sandbox box;
  buildtest::SetUpProject(box, "broken");
  const yxtest::Outcome host = box.Exec(yxtest::GoFolder() + "/go", {"env", "GOOS", "GOARCH"});
  ASSERT_EQ(host.status, 0) << host.err;
  const std::size_t newline = host.out.find('\n');
  // The output is two lines. For "linux\namd64\n" the size is 12 and newline is 5, so arch takes
  // 12 - 5 - 2 = 5 characters from position 6, leaving out the final newline.
  const std::string os = host.out.substr(0, newline), arch = host.out.substr(newline + 1, host.out.size() - newline - 2);
  const yxtest::Outcome run = box.Yx({"build", "main.go"});
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  EXPECT_THAT(run.out, HasSubstr("failed to build, os:" + os + ", arch:" + arch + ", error:\n"));
}

// The generated file must be gone after a successful build and after a failed one, but a file that
// was there before the run must stay, since removal is armed only when the destination did not
// exist.
TEST(Build, PackStepWritesTheResourceFileForTheBuildOnly) {
  struct Case {
    const char* program;
    bool file_before;
    int status;
  } cases[] = {
      {"hello", false, 0},
      {"broken", false, 1},
      {"hello", true, 0},
  };
  const std::string pack_file = "internal/packed/build_pack_data.go";
  for (const Case& c : cases) {
    yxtest::Sandbox box;
    buildtest::SetUpProject(box, c.program);
    box.Write("public/index.html", "<p>hi</p>");
    box.Write("template/page.tpl", "{{.}}");
    if (c.file_before) box.Write(pack_file, "package packed\n");
    // The blank after the comma is deliberate: the pack step reduces it, so the printed command
    // has "public,template" as one word.
    const yxtest::Outcome run = box.Yx({"build", "main.go", "-ps", "public, template"});
    const std::string what = std::string(c.program) + (c.file_before ? " with a pack file" : "");
    EXPECT_EQ(run.status, c.status) << what << run.out << run.err;
    EXPECT_THAT(run.out, HasSubstr("yx pack public,template " + pack_file + " --keepPath=true")) << what;
    const std::string removal = "remove the automatically generated resource go file: " + pack_file;
    if (c.file_before) {
      EXPECT_THAT(run.out, Not(HasSubstr(removal))) << what;
      EXPECT_TRUE(fs::exists(box.Work() + "/" + pack_file)) << what;
    } else {
      EXPECT_THAT(run.out, HasSubstr(removal)) << what;
      EXPECT_FALSE(fs::exists(box.Work() + "/" + pack_file)) << what;
    }
  }
}

// The destination is checked before packing and building, so the run ends before "start
// building..." is printed.
TEST(Build, PackStepRefusesAFolderDestination) {
  yxtest::Sandbox box;
  buildtest::SetUpProject(box, "hello");
  box.Folder("work/dst");
  const yxtest::Outcome run = box.Yx({"build", "main.go", "-ps", "public", "-pd", "dst"});
  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(run.out + run.err, HasSubstr("parameter \"packDst\" path \"dst\" should be type of file not directory"));
  EXPECT_THAT(run.out, Not(HasSubstr("start building...")));
}

// The stamp program prints the decoded build information, one key=value
// line per key in key order.
TEST(Build, BuildInformationHoldsVarMapGitAndTime) {
  // Both rounds commit the project; they differ in whether yx can find git on its PATH. Without it
  // getGitCommit returns an empty string and the line is just "builtGit=".
  for (const bool with_git : {true, false}) {
    yxtest::Sandbox box;
    buildtest::SetUpProject(box, "stamp");
    // The second value has characters that JSON encoders may escape, and must come back unchanged
    // after the JSON and base64 steps.
    box.Write("hack/config.yaml", "yxcli:\n  build:\n    varMap:\n      k: v\n      quote: \"<a&b>\"\n");
    const std::string git = "/usr/bin/git";
    ASSERT_TRUE(fs::exists(git));
    // Passed on the command line so that the commit does not depend on a git configuration of the
    // machine.
    const std::vector<std::string> identity = {"-c", "user.name=t", "-c", "user.email=t@example.com"};
    ASSERT_EQ(box.Exec(git, {"init", "-q"}).status, 0);
    ASSERT_EQ(box.Exec(git, {"add", "-A"}).status, 0);
    std::vector<std::string> commit = identity;
    commit.insert(commit.end(), {"commit", "-qm", "one"});
    ASSERT_EQ(box.Exec(git, commit).status, 0);
    std::string expected_git;
    if (with_git) {
      fs::create_symlink(git, box.Root() + "/bin/git");
      const yxtest::Outcome log =
          box.Exec(git, {"log", "-1", "--format=%cd %H", "--date=format:%Y-%m-%d %H:%M:%S"});
      // Drops the final newline, as getGitCommit trims its output.
      expected_git = log.out.substr(0, log.out.size() - 1);
    }
    const yxtest::Outcome run = box.Yx({"build", "main.go"});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const yxtest::Outcome stamp = box.Exec(box.Work() + "/main", {});
    ASSERT_EQ(stamp.status, 0) << stamp.err;
    // The pattern must match the whole output, so an extra key would fail too. The commit text can
    // be put into it unescaped, as dates and hashes have no special regex characters.
    EXPECT_THAT(stamp.out, ::testing::MatchesRegex("builtGit=" + expected_git +
                                                   "\nbuiltTime=20[0-9][0-9]-[0-9][0-9]-[0-9][0-9] "
                                                   "[0-9][0-9]:[0-9][0-9]:[0-9][0-9]\nk=v\nquote=<a&b>\n"))
        << with_git;
  }
}

// The names contain shell syntax, and must reach go as one argument and come out as the literal
// file name. The printed line quotes them, since it is meant to be readable by a shell.
TEST(Build, ConfiguredValuesReachGoAsPlainWords) {
  struct Case {
    std::string name;  // in hack/config.yaml
    std::string line;  // the command as printed
  } cases[] = {
      {"x; touch pwned", "go build -o 'x; touch pwned' main.go"},
      {"x$(touch pwned)", "go build -o 'x$(touch pwned)' main.go"},
  };
  for (const Case& c : cases) {
    yxtest::Sandbox box;
    buildtest::SetUpProject(box, "hello");
    // The build runs in a folder with a blank in its path.
    const std::string work = box.Folder("work/my project");
    for (const char* part : {"go.mod", "main.go"}) fs::rename(box.Work() + "/" + part, work + "/" + part);
    // Makes yx run in the moved project, where it finds main.go and hack/config.yaml.
    box.dir = work;
    box.Write(work + "/hack/config.yaml", "yxcli:\n  build:\n    name: '" + c.name + "'\n");
    const yxtest::Outcome run = box.Yx({"build", "main.go"});
    ASSERT_EQ(run.status, 0) << c.name << run.out << run.err;
    EXPECT_THAT(run.out, HasSubstr(c.line));
    // Running the binary under its literal name shows that the name was neither split nor
    // expanded.
    EXPECT_EQ(box.Exec(work + "/" + c.name, {}).out, "hello\n") << c.name;
    // Covers the whole sandbox, because a shell could have created the file in some other folder
    // than the project.
    for (const auto& entry : fs::recursive_directory_iterator(box.Root())) {
      EXPECT_NE(entry.path().filename(), "pwned") << entry.path();
    }
  }
}

}  // namespace
