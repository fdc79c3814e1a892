// yx docker against a stand-in docker that records its argument vectors.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "cmd/yx/internal/cmd/build_test_support.h"
#include "cmd/yx/internal/yxtest/yxtest.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// Each run of the stand-in adds one line: every argument in brackets. It
// fails when its first argument is the one DOCKER_FAIL names.
void PutDocker(yxtest::Sandbox& box) {
  // The log line is written before the status is decided, so a failing call is recorded as well.
  // The last test gives the script its exit status: with DOCKER_FAIL empty, build, tag and push
  // all succeed.
  buildtest::PutCommand(box, "docker",
                        "for a in \"$@\"; do printf '[%s]' \"$a\" >> \"" + box.Root() + "/docker.log\"; done\n"
                        "echo >> \"" + box.Root() + "/docker.log\"\n"
                        "[ \"$1\" != \"$DOCKER_FAIL\" ]\n");
}

// The complete log is compared, so the order of the calls and the borders between arguments both
// matter. The double blank in "--no-cache  --pull" must not produce an empty argument, and "my
// file" must stay in one piece. With "-p" alone there is no tag, hence a build and no push.
TEST(Docker, BuildsTagsAndPushesTheImage) {
  struct Case {
    std::vector<std::string> args;
    std::string config;  // hack/config.yaml under yxcli.docker
    std::string fail;    // the docker command that fails
    int status;
    std::string log;
  } cases[] = {
      {{"-tn", "app:1", "-tp", R"(["a.io/x/","b.io/y"])", "-p"}, "", "", 0,
       "[build][-f][manifest/docker/Dockerfile][.][-t][a.io/x/app:1]\n"
       "[tag][a.io/x/app:1][b.io/y/app:1]\n"
       "[push][a.io/x/app:1]\n"
       "[push][b.io/y/app:1]\n"},
      {{"-t", "app:2", "-e", "--no-cache  --pull"}, "", "", 0,
       "[build][-f][manifest/docker/Dockerfile][.][-t][app:2][--no-cache][--pull]\n"},
      {{"-p"}, "", "", 0, "[build][-f][manifest/docker/Dockerfile][.]\n"},
      {{}, "    tag: \"x; touch pwned\"\n    file: \"my file\"\n", "", 0,
       "[build][-f][my file][.][-t][x; touch pwned]\n"},
      {{"-tn", "app:1", "-tp", R"(["a.io/x","b.io/y"])", "-p"}, "", "tag", 1,
       "[build][-f][manifest/docker/Dockerfile][.][-t][a.io/x/app:1]\n[tag][a.io/x/app:1][b.io/y/app:1]\n"},
  };
  for (const Case& c : cases) {
    yxtest::Sandbox box;
    buildtest::SetUpProject(box, "hello");
    PutDocker(box);
    if (!c.config.empty()) box.Write("hack/config.yaml", "yxcli:\n  docker:\n" + c.config);
    // Set in every case, to the empty string where no command is meant to fail.
    box.env.push_back("DOCKER_FAIL=" + c.fail);
    const yxtest::Outcome run = buildtest::YxWith(box, {"docker"}, c.args);
    const std::string what = ::testing::PrintToString(c.args) + c.config;
    EXPECT_EQ(run.status, c.status) << what << run.out << run.err;
    // In the case that fails at "tag" the log ends with that call, although "-p" was given: no
    // push follows.
    EXPECT_EQ(box.Read(box.Root() + "/docker.log"), c.log) << what;
    EXPECT_FALSE(fs::exists(box.Work() + "/temp")) << what << ": no program build without the build option";
    // The configured tag "x; touch pwned" would create this file if a shell ever interpreted it;
    // as one plain argument it is harmless text.
    EXPECT_FALSE(fs::exists(box.Work() + "/pwned")) << what;
  }
}

TEST(Docker, BuildsTheProgramAndRunsTheShellFileFirst) {
  yxtest::Sandbox box;
  buildtest::SetUpProject(box, "hello");
  PutDocker(box);
  // The script writes its marker only if the compiled program is already there, so the marker's
  // existence proves the order. If the program were missing, the script would also end with a
  // non-zero status and fail the command.
  box.Write("manifest/docker/docker.sh",
            "[ -f temp/linux_amd64/main ] && echo built > \"" + box.Root() + "/prepared\"\n");
  // Naming system and architecture fixes the output folder to linux_amd64, whatever host runs the
  // test.
  const yxtest::Outcome run = box.Yx({"docker", "main.go", "-b", "-s linux -a amd64", "-t", "app:3"});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_TRUE(fs::is_regular_file(box.Work() + "/temp/linux_amd64/main"));
  EXPECT_EQ(box.Read(box.Root() + "/prepared"), "built\n") << "the shell file runs after the build";
  EXPECT_EQ(box.Read(box.Root() + "/docker.log"), "[build][-f][manifest/docker/Dockerfile][.][-t][app:3]\n");
}

TEST(Docker, FailuresStopBeforeTheImage) {
  struct Case {
    std::string program;
    std::string shell;  // the preparation file's text
    std::string message;
  } cases[] = {
      {"broken", "", "failed to build, os:linux, arch:amd64"},
      {"hello", "exit 3\n", "exit status 3"},
  };
  for (const Case& c : cases) {
    yxtest::Sandbox box;
    buildtest::SetUpProject(box, c.program);
    PutDocker(box);
    // An empty text means that no file is written, which the command accepts as having nothing to
    // prepare.
    if (!c.shell.empty()) box.Write("manifest/docker/docker.sh", c.shell);
    const yxtest::Outcome run = box.Yx({"docker", "main.go", "-b", "-s linux -a amd64", "-t", "app:3"});
    EXPECT_EQ(run.status, 1) << c.program << run.out << run.err;
    EXPECT_THAT(run.out + run.err, HasSubstr(c.message)) << c.program;
    EXPECT_FALSE(fs::exists(box.Root() + "/docker.log")) << c.program;
  }
}

TEST(Docker, NeedsDocker) {
  yxtest::Sandbox box;
  const yxtest::Outcome run = box.Yx({"docker"});
  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(run.out + run.err,
              HasSubstr("command \"docker\" not found in your environment, please install docker first to proceed"));
}

}  // namespace
