// The `gen ctrl` generator: the interface files of the API modules, the
// controllers that serve them and, on request, a client SDK.
//
//   // yx gen ctrl -k sdk
//   CGenCtrlInput in;
//   in.SrcFolder = "api";
//   in.DstFolder = "internal/controller";
//   in.SdkPath = "sdk";
//   auto [out, err] = CGenCtrl{}.Ctrl(ctx, in);
#pragma once

#include <string>

#include "internal/rt/context.h"
#include "internal/rt/error.h"
#include "internal/rt/ptr.h"
#include "internal/rt/record.h"
#include "util/ymeta/ymeta.h"

namespace cmd {

struct CGenCtrlInput {
  YX_RECORD(CGenCtrlInput, "github.com/yondo/yx/cmd/yx/internal/cmd");
  YX_EMBED(Meta,
           R"(name:"ctrl" config:"{CGenCtrlConfig}" usage:"{CGenCtrlUsage}" brief:"{CGenCtrlBrief}" eg:"{CGenCtrlEg}")",
           ::ymeta::Meta);
  YX_FIELD(SrcFolder, R"(name:"srcFolder" short:"s" d:"api" brief:"{CGenCtrlBriefSrcFolder}")", std::string);
  YX_FIELD(DstFolder, R"(name:"dstFolder" short:"d" d:"internal/controller" brief:"{CGenCtrlBriefDstFolder}")",
           std::string);
  YX_FIELD(WatchFile, R"(name:"watchFile" short:"w" brief:"{CGenCtrlBriefWatchFile}")", std::string);
  YX_FIELD(SdkPath, R"(name:"sdkPath" short:"k" brief:"{CGenCtrlBriefSdkPath}")", std::string);
  YX_FIELD(SdkStdVersion, R"(name:"sdkStdVersion" short:"v" brief:"{CGenCtrlBriefSdkStdVersion}" orphan:"true")",
           bool) = false;
  YX_FIELD(SdkNoV1, R"(name:"sdkNoV1" short:"n" brief:"{CGenCtrlBriefSdkNoV1}" orphan:"true")", bool) = false;
  YX_FIELD(Clear, R"(name:"clear" short:"c" brief:"{CGenCtrlBriefClear}" orphan:"true")", bool) = false;
};
struct CGenCtrlOutput {
  YX_RECORD(CGenCtrlOutput, "github.com/yondo/yx/cmd/yx/internal/cmd");
};

struct CGenCtrl {
  YX_RECORD(CGenCtrl, "github.com/yondo/yx/cmd/yx/internal/cmd");

  // Every module folder of the source folder, or in watch-file mode the
  // module of the changed file; "done!" at the end.
  rt::Result<rt::Ptr<CGenCtrlOutput>> Ctrl(const rt::Context& ctx, CGenCtrlInput in);
  YX_METHOD(Ctrl);
};

// Registers the help texts of `gen ctrl`.
void RegisterGenCtrlTexts();

}  // namespace cmd
