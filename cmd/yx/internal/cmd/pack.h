// The `pack` command: files and folders packed into a resource file, or
// into a Go source file that adds them to the default resource tree.
//
//   yx pack public packed/data.go        // package packed
//   yx pack public,config data.bin       // the raw pack
//   yx pack public data.bin -n x         // Go source of package x, in data.bin
#pragma once

#include <string>

#include "internal/rt/context.h"
#include "internal/rt/error.h"
#include "internal/rt/ptr.h"
#include "internal/rt/record.h"
#include "util/ymeta/ymeta.h"

namespace cmd {

struct cPackInput {
  YX_RECORD(cPackInput, "github.com/yondo/yx/cmd/yx/internal/cmd");
  YX_EMBED(Meta, R"(name:"pack")", ::ymeta::Meta);
  YX_FIELD(Src, R"(name:"SRC" arg:"true" v:"required" brief:"{cPackSrcBrief}")", std::string);
  YX_FIELD(Dst, R"(name:"DST" arg:"true" v:"required" brief:"{cPackDstBrief}")", std::string);
  YX_FIELD(Name, R"(name:"name" short:"n" brief:"{cPackNameBrief}")", std::string);
  YX_FIELD(Prefix, R"(name:"prefix" short:"p" brief:"{cPackPrefixBrief}")", std::string);
  YX_FIELD(KeepPath, R"(name:"keepPath" short:"k" brief:"{cPackKeepPathBrief}" orphan:"true")", bool) = false;
};
struct cPackOutput {
  YX_RECORD(cPackOutput, "github.com/yondo/yx/cmd/yx/internal/cmd");
};

struct cPack {
  YX_RECORD(cPack, "github.com/yondo/yx/cmd/yx/internal/cmd");
  YX_EMBED(Meta, R"(name:"pack" usage:"{cPackUsage}" brief:"{cPackBrief}" eg:"{cPackEg}")", ::ymeta::Meta);

  // An existing DST with content is replaced only after the answer "y"
  // (or in all-yes mode); it holds its old or its new content, never a part.
  rt::Result<rt::Ptr<cPackOutput>> Index(const rt::Context& ctx, cPackInput in);
  YX_METHOD(Index);
};

// Registers the help texts of `pack`.
void RegisterPackTexts();

}  // namespace cmd
