// The `install` command: copies the running yx into a folder of the search path.
#pragma once

#include "internal/rt/context.h"
#include "internal/rt/error.h"
#include "internal/rt/ptr.h"
#include "internal/rt/record.h"
#include "util/ymeta/ymeta.h"

namespace cmd {

struct cInstallInput {
  YX_RECORD(cInstallInput, "github.com/yondo/yx/cmd/yx/internal/cmd");
  YX_EMBED(Meta, R"(name:"install")", ::ymeta::Meta);
};
struct cInstallOutput {
  YX_RECORD(cInstallOutput, "github.com/yondo/yx/cmd/yx/internal/cmd");
};

struct cInstall {
  YX_RECORD(cInstall, "github.com/yondo/yx/cmd/yx/internal/cmd");
  YX_EMBED(Meta, R"meta(name:"install" brief:"install yx binary to system (might need root/admin permission)")meta", ::ymeta::Meta);

  rt::Result<rt::Ptr<cInstallOutput>> Index(const rt::Context& ctx, cInstallInput in);
  YX_METHOD(Index);
};

}  // namespace cmd
