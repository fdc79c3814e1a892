#include "cmd/yx/internal/cmd/build.h"

#include <utility>

#include "cmd/yx/internal/cmd/build_exec.h"
#include "cmd/yx/internal/cmd/build_platforms.h"
#include "cmd/yx/internal/cmd/env.h"
#include "cmd/yx/internal/settings/settings.h"
#include "cmd/yx/internal/utility/mlog/mlog.h"
#include "encoding/ybase64/ybase64.h"
#include "encoding/yjson/yjson.h"
#include "internal/platform/platform.h"
#include "os/ycmd/ycmd.h"
#include "os/yenv/yenv.h"
#include "os/yfile/yfile.h"
#include "os/yproc/yproc.h"
#include "os/ytime/ytime.h"
#include "text/yregex/yregex.h"
#include "text/ystr/ystr.h"

namespace cmd {
namespace {

constexpr std::string_view kDebugHint = "you may use command option \"--debug\" to enable debug info and check the details";

// The resource Go file that the pack step makes, removed when the command
// ends: on return and on an abort, not when the process exits directly.
class PackFileRemoval {
 public:
  PackFileRemoval() = default;
  PackFileRemoval(const PackFileRemoval&) = delete;
  PackFileRemoval& operator=(const PackFileRemoval&) = delete;
  ~PackFileRemoval() { Remove(); }

  void Arm(std::string path) { path_ = std::move(path); }
  void Remove() {
    if (path_.empty()) return;
    mlog::Printf("remove the automatically generated resource go file: %s", path_);
    (void)yfile::Remove(std::exchange(path_, ""));
  }

 private:
  std::string path_;
};

// One go build to run; the host build has an empty platform.
struct Target {
  Platform platform;
  rt::Strings argv;
};

// The positional after "build" on the command line; "main.go" when there
// is none and that file exists.
std::string FileToBuild(const rt::Context& ctx) {
  std::string file;
  if (const rt::Ptr<ycmd::Parser> parser = ycmd::ParserFromCtx(ctx)) {
    if (const rt::Ptr<yvar::Var> arg = parser->GetArg(2)) file = arg->String();
  }
  if (!file.empty()) return file;
  if (yfile::Exists("main.go")) return "main.go";
  mlog::Fatal("build file path cannot be empty");
}

// The extra options with the module mode in front.
std::string ExtraWithMod(const cBuildInput& in) {
  if (in.Mod.empty() || in.Mod == "none") return in.Extra;
  mlog::Debugf("mod is %s", in.Mod);
  return in.Extra.empty() ? "-mod=" + in.Mod : "-mod=" + in.Mod + " " + in.Extra;
}

// Runs `yx pack` for the pack step; the file it writes is removed at the
// end when it did not exist before.
rt::error PackResources(const rt::Context& ctx, const cBuildInput& in, PackFileRemoval& removal) {
  if (in.PackDst.empty()) mlog::Fatal("parameter \"packDst\" should not be empty when \"packSrc\" is used");
  if (yfile::Exists(in.PackDst) && !yfile::IsFile(in.PackDst)) {
    mlog::Fatalf("parameter \"packDst\" path \"%s\" should be type of file not directory", in.PackDst);
  }
  if (!yfile::Exists(in.PackDst)) removal.Arm(in.PackDst);
  auto [sources, err] = yregex::ReplaceString(R"(,\s+)", ",", in.PackSrc);
  if (err) return err;
  const rt::Strings argv = {"yx", "pack", sources, in.PackDst, "--keepPath=true"};
  mlog::Print(CommandLine(argv));
  return ExecRun(ctx, argv);
}

// go build of output from file with the linker option and the extra words.
rt::Strings GoBuild(const std::string& output, const std::string& ldflags, const rt::Strings& extra,
                    const std::string& file) {
  rt::Strings argv = {"go", "build", "-o", output, "-ldflags", ldflags};
  argv.Append(extra);
  argv.Append(file);
  return argv;
}

// The command as printed: the linker option in double quotes, every other
// word as the shell would need it.
std::string BuildLine(const rt::Strings& argv) {
  std::string line;
  for (std::size_t i = 0; i < argv.Len(); ++i) {
    if (i > 0) line += ' ';
    line += i > 0 && argv[i - 1] == "-ldflags" ? "\"" + argv[i] + "\"" : platform::QuoteShellArg(argv[i]);
  }
  return line;
}

// The host's own system and architecture, for the message of a failed
// host build.
Platform HostPlatform(const rt::Context& ctx) {
  auto [output, err] = ExecCapture(ctx, {"go", "env", "GOOS", "GOARCH"});
  const rt::Strings words = SplitWords(output);
  if (err || words.Len() != 2) return {"", ""};
  return {words[0], words[1]};
}

// Sets a Go tool chain variable in the tool's environment; a failure aborts.
void SetGoEnv(std::string_view name, std::string_view value) {
  if (rt::error err = yenv::Set(name, value)) rt::Throw(err);
}

// Runs one build; false when it failed.
bool RunTarget(const rt::Context& ctx, const Target& target, bool exit_when_error) {
  const bool host = target.platform.System.empty();
  if (!host) {
    SetGoEnv("GOOS", target.platform.System);
    SetGoEnv("GOARCH", target.platform.Arch);
  }
  const std::string line = BuildLine(target.argv);
  mlog::Debug(line);
  auto [shown, re_err] = yregex::ReplaceString(R"re(\s+(-ldflags ".+?")\s+)re", " ", line);
  mlog::Print(re_err ? line : shown);
  auto [output, err] = ExecCapture(ctx, target.argv);
  if (!err) {
    if (const std::string text = ystr::Trim(output); !text.empty()) mlog::Debug(text);
    return true;
  }
  const Platform named = host ? HostPlatform(ctx) : target.platform;
  mlog::Printf("failed to build, os:%s, arch:%s, error:\n%s\n\n%s\n", named.System, named.Arch, ystr::Trim(output),
               kDebugHint);
  if (exit_when_error) platform::Exit(1);
  return false;
}

}  // namespace

std::string cBuild::getGitCommit(const rt::Context& ctx) {
  if (yproc::SearchBinary("git").empty()) return "";
  const rt::Strings argv = {"git", "log", "-1", "--format=%cd %H", "--date=format:%Y-%m-%d %H:%M:%S"};
  mlog::Debug(CommandLine(argv));
  auto [output, err] = ExecCapture(ctx, argv);
  const std::string commit = ystr::Trim(output);
  if (err || commit.empty() || commit.find("fatal") != std::string::npos) return "";
  return commit;
}

std::string cBuild::getBuildInVarStr(const rt::Context& ctx, const cBuildInput& in) {
  auto data = rt::AnyMap::Make();
  for (const auto& [key, value] : in.VarMap) data.Set(key, value);
  data.Set("builtGit", rt::Any(getGitCommit(ctx)));
  data.Set("builtTime", rt::Any(ytime::Now().String()));
  auto [json, err] = yjson::Encode(rt::Any(data));
  if (err) mlog::Fatal(err);
  return ybase64::EncodeToString(json);
}

rt::Result<rt::Ptr<cBuildOutput>> cBuild::Index(const rt::Context& ctx, cBuildInput in) {
  if (in.DumpENV) {
    if (rt::error err = cEnv{}.Index(ctx, cEnvInput{}).err) return {nullptr, err};
  }
  mlog::SetHeaderPrint(true);
  mlog::Debugf("build command input: %+v", in);
  if (yproc::SearchBinary("go").empty()) {
    mlog::Fatal("command \"go\" not found in your environment, please install golang first to proceed this command");
  }
  const std::string file = FileToBuild(ctx);
  const std::string name = in.Name.empty() ? yfile::Name(file) : in.Name;
  if (name.empty() || name == "*") mlog::Fatal("name cannot be empty");
  const rt::Strings extra = SplitWords(ExtraWithMod(in));
  const rt::Strings systems = ystr::SplitAndTrim(in.System, ",");
  const rt::Strings arches = ystr::SplitAndTrim(in.Arch, ",");
  const std::string folder = in.Version.empty() ? in.Path : in.Path + "/" + in.Version;

  PackFileRemoval removal;
  if (!in.PackSrc.empty()) {
    if (rt::error err = PackResources(ctx, in, removal)) return {nullptr, err};
  }
  const std::string ldflags =
      rt::Sprintf("-X '%s/os/ybuild.builtInVarStr=%s'", settings::ModulePathV2(), getBuildInVarStr(ctx, in));
  mlog::Print("start building...");
  SetGoEnv("CGO_ENABLED", in.Cgo ? "1" : "0");

  std::vector<Target> targets;
  if (systems.Empty() && arches.Empty()) {
    const std::string output = (in.Output.empty() ? name : in.Output) + std::string(platform::kExeExtension);
    targets.push_back({{}, GoBuild(output, ldflags, extra, file)});
  } else {
    for (const Platform& p : BuildPlatforms()) {
      if (!PassesFilter(systems, p.System) || !PassesFilter(arches, p.Arch)) continue;
      const std::string ext = p.System == "windows" ? ".exe" : "";
      const std::string output = rt::Sprintf("%s/%s_%s/%s%s", folder, p.System, p.Arch, name, ext);
      targets.push_back({p, GoBuild(output, ldflags, extra, file)});
    }
  }
  std::size_t failed = 0;
  for (const Target& target : targets) {
    if (!RunTarget(ctx, target, in.ExitWhenError)) ++failed;
  }
  if (failed > 0) {
    removal.Remove();
    mlog::Fatalf("failed to build %d of %d targets", failed, targets.size());
  }
  mlog::Print("done!");
  return {rt::New<cBuildOutput>(), nullptr};
}

}  // namespace cmd
