// The `build` command: the Go tool chain's build of one program for the
// host, or of one program per selected system and architecture, with the
// build information stamped in through the linker.
//
//   yx build main.go -s linux -a amd64,arm64    // ./temp/linux_amd64/main, ./temp/linux_arm64/main
//   yx build main.go -n app -v 1.0 -ps public   // ./app, with public packed in for the build
#pragma once

#include <string>

#include "internal/rt/any.h"
#include "internal/rt/context.h"
#include "internal/rt/error.h"
#include "internal/rt/ptr.h"
#include "internal/rt/record.h"
#include "util/ymeta/ymeta.h"

namespace cmd {

struct cBuildInput {
  YX_RECORD(cBuildInput, "github.com/yondo/yx/cmd/yx/internal/cmd");
  YX_EMBED(Meta, R"(name:"build" config:"yxcli.build")", ::ymeta::Meta);
  YX_FIELD(File, R"(name:"FILE" arg:"true" brief:"building file path")", std::string);
  YX_FIELD(Name, R"(short:"n" name:"name" brief:"output binary name")", std::string);
  YX_FIELD(Version, R"(short:"v" name:"version" brief:"output binary version")", std::string);
  YX_FIELD(Arch, R"(short:"a" name:"arch" brief:"output binary architecture, multiple arch separated with ','")",
           std::string);
  YX_FIELD(System, R"(short:"s" name:"system" brief:"output binary system, multiple os separated with ','")",
           std::string);
  YX_FIELD(Output, R"(short:"o" name:"output" brief:"output binary path, used when building single binary file")",
           std::string);
  YX_FIELD(Path, R"(short:"p" name:"path" brief:"output binary directory path, default is './temp'" d:"./temp")",
           std::string);
  YX_FIELD(Extra, R"(short:"e" name:"extra" brief:"extra custom \"go build\" options")", std::string);
  YX_FIELD(Mod, R"(short:"m" name:"mod" brief:"like \"-mod\" option of \"go build\", use \"-m none\" to disable go module")",
           std::string);
  YX_FIELD(Cgo, R"(short:"c" name:"cgo" brief:"enable or disable cgo feature, it's disabled in default" orphan:"true")",
           bool) = false;
  YX_FIELD(VarMap, R"(short:"r" name:"varMap" brief:"custom built embedded variable into binary")", rt::AnyMap);
  YX_FIELD(PackSrc, R"(short:"ps" name:"packSrc" brief:"pack one or more folders into one go file before building")",
           std::string);
  YX_FIELD(PackDst,
           R"(short:"pd" name:"packDst" brief:"temporary go file path for pack, this go file will be automatically removed after built" d:"internal/packed/build_pack_data.go")",
           std::string);
  YX_FIELD(ExitWhenError,
           R"(short:"ew" name:"exitWhenError" brief:"exit building when any error occurs, specially for multiple arch and system buildings. default is false" orphan:"true")",
           bool) = false;
  YX_FIELD(DumpENV,
           R"(short:"de" name:"dumpEnv" brief:"dump current go build environment before building binary" orphan:"true")",
           bool) = false;
};
struct cBuildOutput {
  YX_RECORD(cBuildOutput, "github.com/yondo/yx/cmd/yx/internal/cmd");
};

struct cBuild {
  YX_RECORD(cBuild, "github.com/yondo/yx/cmd/yx/internal/cmd");
  YX_EMBED(Meta, R"(name:"build" brief:"{cBuildBrief}" dc:"{cBuildDc}" eg:"{cBuildEg}" ad:"{cBuildAd}")",
           ::ymeta::Meta);
  YX_FIELD(nodeNameInConfigFile, "", std::string);
  YX_FIELD(packedGoFileName, "", std::string);

  // Every target is built; a failed one ends the command with status 1
  // after the others (at once with exitWhenError).
  rt::Result<rt::Ptr<cBuildOutput>> Index(const rt::Context& ctx, cBuildInput in);
  YX_METHOD(Index);

  // The base64 of the JSON of varMap with "builtGit" and "builtTime".
  static std::string getBuildInVarStr(const rt::Context& ctx, const cBuildInput& in);
  // The date and hash of the last commit, "" without git or a repository.
  static std::string getGitCommit(const rt::Context& ctx);
};

// The value the command tree is given.
inline const cBuild& Build = *[] {
  auto* build = new cBuild;
  build->nodeNameInConfigFile = "yxcli.build";
  build->packedGoFileName = "internal/packed/build_pack_data.go";
  return build;
}();

// Registers the help texts of `build`.
void RegisterBuildTexts();

}  // namespace cmd
