// The `gen` command: the generators are its sub-commands.
#pragma once

#include "cmd/yx/internal/cmd/gen_ctrl.h"
#include "cmd/yx/internal/cmd/gen_dao.h"
#include "cmd/yx/internal/cmd/gen_enums.h"
#include "cmd/yx/internal/cmd/gen_pb.h"
#include "cmd/yx/internal/cmd/gen_pbentity.h"
#include "cmd/yx/internal/cmd/gen_service.h"
#include "internal/rt/record.h"
#include "util/ymeta/ymeta.h"

namespace cmd {

// Holds no logic of its own: it embeds the command's metadata and one struct per generator, so a
// further generator is added as another embed.
struct cGen {
  YX_RECORD(cGen, "github.com/yondo/yx/cmd/yx/internal/cmd");
  // The keys in braces are the ones RegisterGenTexts sets; a key renamed here must be renamed
  // there too.
  YX_EMBED(Meta, R"(name:"gen" brief:"{cGenBrief}" dc:"{cGenDc}")", ::ymeta::Meta);
  YX_EMBED(CGenDao, "", ::cmd::CGenDao);
  YX_EMBED(CGenEnums, "", ::cmd::CGenEnums);
  YX_EMBED(CGenCtrl, "", ::cmd::CGenCtrl);
  YX_EMBED(CGenPb, "", ::cmd::CGenPb);
  YX_EMBED(CGenPbEntity, "", ::cmd::CGenPbEntity);
  YX_EMBED(CGenService, "", ::cmd::CGenService);
};

// Registers the help texts of `gen`.
void RegisterGenTexts();

}  // namespace cmd
