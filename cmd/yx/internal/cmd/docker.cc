/*
 * Builds a docker image by running external commands in a fixed order: an optional `yx build`, an
 * optional preparation shell file, then docker build, tag and push. The tag list is worked out
 * once; its first entry names the built image and the rest are attached to that image afterwards.
 * A failing step ends the run with its error, so nothing is pushed after a failed build or tag.
 * Commands are passed as lists of separate arguments, whereas the shell file's text is run by a
 * shell.
 */
#include "cmd/yx/internal/cmd/docker.h"

#include "cmd/yx/internal/cmd/build_exec.h"
#include "cmd/yx/internal/utility/mlog/mlog.h"
#include "errors/yerror/yerror.h"
#include "internal/platform/platform.h"
#include "os/yfile/yfile.h"
#include "os/yproc/yproc.h"
#include "text/ystr/ystr.h"
#include "util/ytag/ytag.h"

namespace cmd {
namespace {

// Windows hosts are the ones whose programs carry an extension.
constexpr bool kWindowsHost = !platform::kExeExtension.empty();

// The image tags: one per prefix (its trailing blanks and "/" removed)
// with the tag name, else the single tag.
rt::Strings Tags(const cDockerInput& in) {
  // The list has one element even when no tag was given, namely the empty string, so Index can
  // read tags[0] without a length check.
  if (in.TagPrefixes.Empty()) return {in.Tag};
  rt::Strings tags = rt::Strings::Make(0, in.TagPrefixes.Len());
  // With the tag name "app:1", the prefixes "a.io/x/" and "b.io/y" give "a.io/x/app:1" and
  // "b.io/y/app:1": one slash in between, whether or not the prefix ended in one.
  for (const std::string& prefix : in.TagPrefixes) tags.Append(ystr::TrimRight(prefix, "/") + "/" + in.TagName);
  return tags;
}

// Runs one docker command; its failure names the command.
rt::error Docker(const rt::Context& ctx, const rt::Strings& argv) {
  if (rt::error err = ExecRun(ctx, argv)) return yerror::Wrapf(err, "%s", CommandLine(argv));
  return nullptr;
}

}  // namespace

// The keys must match the placeholders in the tags of docker.h, so a renamed key has to be changed
// in both places.
void RegisterDockerTexts() {
  ytag::Sets({
      {"cDockerUsage", "yx docker [MAIN] [OPTION]"},
      {"cDockerBrief", "build docker image for current Yondo project"},
      {"cDockerEg",
       "\nyx docker\n"
       "yx docker -t hub.example.com/team/app:1.0.0\n"
       "yx docker -p -t hub.example.com/team/app:1.0.0\n"
       "yx docker -p -t hub.example.com/team/app:1.0.0 -f manifest/docker/Dockerfile\n"
       "yx docker main.go\n"
       "yx docker main.go -t hub.example.com/team/app:1.0.0\n"
       "yx docker main.go -b \"-a amd64 -s linux\" -t hub.example.com/team/app:1.0.0\n"
       "yx docker -tn app:1.0.0 -tp '[\"hub.example.com/team\", \"registry.example.com/team\"]' -p\n"},
      {"cDockerDc",
       "\nThe \"docker\" command builds the Yondo project to a docker image.\n"
       "It runs \"yx build\" firstly to compile the project to binary file.\n"
       "It then runs \"docker build\" command automatically to generate the docker image.\n"
       "You should have docker installed, and there must be a Dockerfile in the root of the project.\n"},
      {"cDockerMainBrief", "main file path for \"yx build\", it's \"main.go\" in default. empty string for no binary build"},
      {"cDockerFileBrief", "file path of the Dockerfile. it's \"manifest/docker/Dockerfile\" in default"},
      {"cDockerShellBrief", "path of the shell file which is executed before docker build"},
      {"cDockerBuildBrief", "binary build options before docker image build, it's \"-a amd64 -s linux\" in default"},
      {"cDockerPushBrief", "auto push the docker image to docker registry if \"-t\" option passed"},
      {"cDockerTagBrief", "full tag for this docker, pattern like \"xxx.xxx.xxx/image:tag\""},
      {"cDockerTagNameBrief",
       "tag name for this docker, pattern like \"image:tag\". this option is required with TagPrefixes"},
      {"cDockerTagPrefixesBrief",
       "tag prefixes for this docker, which are used for docker push. this option is required with TagName"},
      {"cDockerExtraBrief", "extra build options passed to \"docker image\""},
  });
}

rt::Result<rt::Ptr<cDockerOutput>> cDocker::Index(const rt::Context& ctx, cDockerInput in) {
  // Checked before any step, so a missing docker is reported before time goes into compiling the
  // program.
  if (yproc::SearchBinary("docker").empty()) {
    mlog::Fatal("command \"docker\" not found in your environment, please install docker first to proceed this command");
  }
  mlog::Debugf("docker command input: %+v", in);
  // Main defaults to "main.go", so in practice the build option decides: a plain `yx docker`
  // compiles nothing.
  if (!in.Main.empty() && !in.Build.empty()) {
    // For main.go and the options "-s linux -a amd64" the command is `yx build main.go -s linux -a
    // amd64 --exitWhenError`.
    rt::Strings argv = {"yx", "build", in.Main};
    argv.Append(SplitWords(in.Build));
    argv.Append("--exitWhenError");
    if (rt::error err = ExecRun(ctx, argv)) {
      mlog::Debugf("build binary failed with error: %+v", err);
      return {nullptr, yerror::Wrapf(err, "%s", CommandLine(argv))};
    }
  }
  // The default path need not exist, and a missing file is passed over silently. The shell
  // receives the file's text and not its path, so the file needs no execute permission.
  if (!in.Shell.empty() && yfile::Exists(in.Shell)) {
    // On Windows a "sh" file is skipped and the image is still built; a file with another
    // extension is run there too.
    if (kWindowsHost && yfile::ExtName(in.Shell) == "sh") {
      mlog::Debugf("ignore shell file \"%s\", as it cannot be run on windows system", in.Shell);
    } else if (rt::error err = yproc::ShellRun(ctx, yfile::GetContents(in.Shell))) {
      mlog::Debugf("build docker failed with error: %+v", err);
      return {nullptr, yerror::Wrapf(err, "shell file \"%s\"", in.Shell)};
    }
  }
  const rt::Strings tags = Tags(in);
  rt::Strings build = {"docker", "build", "-f", in.File, "."};
  // Without a tag the image is built unnamed, since "-t" with an empty value would not be a valid
  // reference.
  if (!tags[0].empty()) {
    build.Append("-t");
    build.Append(tags[0]);
  }
  build.Append(SplitWords(in.Extra));
  if (rt::error err = Docker(ctx, build)) return {nullptr, err};
  // Starts at 1 because the build already applied tags[0]. All tags are set before the first push,
  // so a failure here leaves the registries untouched.
  for (std::size_t i = 1; i < tags.Len(); ++i) {
    if (rt::error err = Docker(ctx, {"docker", "tag", tags[0], tags[i]})) return {nullptr, err};
  }
  if (in.Push) {
    for (const std::string& tag : tags) {
      // The push option without a tag reaches this point with the single empty entry; it is
      // skipped and the command succeeds.
      if (tag.empty()) continue;
      if (rt::error err = Docker(ctx, {"docker", "push", tag})) return {nullptr, err};
    }
  }
  return {rt::New<cDockerOutput>(), nullptr};
}

}  // namespace cmd
