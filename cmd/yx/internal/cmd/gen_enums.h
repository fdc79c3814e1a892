// The `gen enums` command: the exported constants of named types in the
// project's package and in everything it imports (standard packages
// excepted), written as a boot file that registers them with
// ytag.SetGlobalEnums at the program's start.
//
//   yx gen enums -s . -p internal/boot/boot_enums.go -x demo/
//   // internal/boot/boot_enums.go:
//   //   ytag.SetGlobalEnums(`{"demo/internal/consts.Status":[0,1]}`)
#pragma once

#include <string>

#include "internal/rt/context.h"
#include "internal/rt/error.h"
#include "internal/rt/ptr.h"
#include "internal/rt/record.h"
#include "internal/rt/slice.h"
#include "util/ymeta/ymeta.h"

namespace cmd {

struct CGenEnumsInput {
  YX_RECORD(CGenEnumsInput, "github.com/yondo/yx/cmd/yx/internal/cmd");
  YX_EMBED(Meta, R"(name:"enums" config:"{CGenEnumsConfig}" brief:"{CGenEnumsBrief}" eg:"{CGenEnumsEg}")",
           ::ymeta::Meta);
  YX_FIELD(Src, R"(name:"src" short:"s" d:"." brief:"source folder path to be parsed")", std::string);
  YX_FIELD(Path,
           R"(name:"path" short:"p" d:"internal/boot/boot_enums.go" brief:"output go file path storing enums content")",
           std::string);
  YX_FIELD(Prefixes,
           R"(name:"prefixes" short:"x" brief:"only exports packages that starts with specified prefixes")",
           rt::Strings);
};
struct CGenEnumsOutput {
  YX_RECORD(CGenEnumsOutput, "github.com/yondo/yx/cmd/yx/internal/cmd");
};

struct CGenEnums {
  YX_RECORD(CGenEnums, "github.com/yondo/yx/cmd/yx/internal/cmd");

  // Scans the source folder and writes the boot file; a missing folder or
  // a failing package listing ends the process, a failing write is the
  // error.
  rt::Result<rt::Ptr<CGenEnumsOutput>> Enums(const rt::Context& ctx, CGenEnumsInput in);
  YX_METHOD(Enums);
};

// Registers the help texts of `gen enums`.
void RegisterGenEnumsTexts();

}  // namespace cmd
