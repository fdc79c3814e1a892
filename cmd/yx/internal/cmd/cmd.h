// The command records of yx, one file each, and the root record `cYX`:
//
//   auto [root, err] = ycmd::NewFromObject(cmd::cYX{});
//   err = root->AddObject(cmd::cEnv{}, cmd::cGen{}, cmd::cInstall{}, cmd::cVersion{});
//
// Each file whose help texts are placeholders registers them once at start
// (RegisterTexts registers them all).
#pragma once

#include "cmd/yx/internal/cmd/build.h"
#include "cmd/yx/internal/cmd/docker.h"
#include "cmd/yx/internal/cmd/env.h"
#include "cmd/yx/internal/cmd/fix.h"
#include "cmd/yx/internal/cmd/gen.h"
#include "cmd/yx/internal/cmd/init.h"
#include "cmd/yx/internal/cmd/install.h"
#include "cmd/yx/internal/cmd/pack.h"
#include "cmd/yx/internal/cmd/run.h"
#include "cmd/yx/internal/cmd/tpl.h"
#include "cmd/yx/internal/cmd/up.h"
#include "cmd/yx/internal/cmd/version.h"
#include "internal/rt/context.h"
#include "internal/rt/error.h"
#include "internal/rt/ptr.h"
#include "internal/rt/record.h"
#include "util/ymeta/ymeta.h"

namespace cmd {

struct cYXInput {
  YX_RECORD(cYXInput, "github.com/yondo/yx/cmd/yx/internal/cmd");
  YX_EMBED(Meta, R"(name:"yx")", ::ymeta::Meta);
  YX_FIELD(Yes, R"(name:"yes" short:"y" brief:"all yes for all command without prompt ask" orphan:"true")", bool) = false;
  YX_FIELD(Version, R"(name:"version" short:"v" brief:"show version information of current binary" orphan:"true")",
           bool) = false;
  YX_FIELD(Debug, R"(name:"debug" short:"d" brief:"show internal detailed debugging information" orphan:"true")",
           bool) = false;
};
struct cYXOutput {
  YX_RECORD(cYXOutput, "github.com/yondo/yx/cmd/yx/internal/cmd");
};

// The root command: runs when no sub-command is named.
struct cYX {
  YX_RECORD(cYX, "github.com/yondo/yx/cmd/yx/internal/cmd");
  YX_EMBED(Meta, R"(name:"yx" ad:"{cYXAd}")", ::ymeta::Meta);

  // -v: the version lines; otherwise the install question (not asked when
  // the installed copy is the running one), then the root help.
  rt::Result<rt::Ptr<cYXOutput>> Index(const rt::Context& ctx, cYXInput in);
  YX_METHOD(Index);
};

// Registers the help texts of the root command.
void RegisterRootTexts();
// Registers the help texts of every command file, each file's in one map;
// a name registered twice panics.
void RegisterTexts();

}  // namespace cmd
