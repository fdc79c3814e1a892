/*
 * Stores the help texts of the build command under the keys that the metadata of cBuild names in
 * braces, such as {cBuildBrief}. A key renamed here has to be renamed in that metadata too.
 */
#include "cmd/yx/internal/cmd/build.h"
#include "util/ytag/ytag.h"

namespace cmd {

void RegisterBuildTexts() {
  // The platform list under cBuildAd is plain text, not derived from BuildPlatforms, so a change
  // to that table does not show up here by itself.
  ytag::Sets({
      {"cBuildBrief", "cross-building go project for lots of platforms"},
      {"cBuildDc",
       "\nThe \"build\" command is most commonly used command, which is designed as a powerful wrapper for\n"
       "\"go build\" command for convenience cross-compiling usage.\n"
       "It provides much more features for building binary:\n"
       "1. Cross-Compiling for many platforms and architectures.\n"
       "2. Configuration file support for compiling.\n"
       "3. Build-In Variables.\n"},
      {"cBuildEg",
       "\nyx build main.go\n"
       "yx build main.go --ps public,template\n"
       "yx build main.go --cgo\n"
       "yx build main.go -m none\n"
       "yx build main.go -n my-app -a all -s all\n"
       "yx build main.go -n my-app -a amd64,386 -s linux -p .\n"
       "yx build main.go -n my-app -v 1.0 -a amd64,386 -s linux,windows,darwin -p ./docker/bin\n"},
      {"cBuildAd",
       "\nPLATFORMS\n    darwin    amd64,arm64\n    freebsd   386,amd64,arm\n"
       "    linux     386,amd64,arm,arm64,ppc64,ppc64le,mips,mipsle,mips64,mips64le\n"
       "    netbsd    386,amd64,arm\n    openbsd   386,amd64,arm\n    windows   386,amd64\n"},
  });
}

}  // namespace cmd
