// The `gen pbentity` generator: one proto3 file per database table, holding
// one message whose fields are the table's columns in column order.
//
//   // yx gen pbentity -l "sqlite:./test.db" -f app_
//   CGenPbEntityInput in;
//   in.Link = "sqlite:./test.db";
//   in.Prefix = "app_";
//   auto [out, err] = CGenPbEntity{}.PbEntity(ctx, in);  // app_user.proto, ...
#pragma once

#include <string>

#include "internal/rt/context.h"
#include "internal/rt/error.h"
#include "internal/rt/ptr.h"
#include "internal/rt/record.h"
#include "util/ymeta/ymeta.h"

namespace cmd {

struct CGenPbEntityInput {
  YX_RECORD(CGenPbEntityInput, "github.com/yondo/yx/cmd/yx/internal/cmd");
  YX_EMBED(Meta,
           R"(name:"pbentity" config:"{CGenPbEntityConfig}" brief:"{CGenPbEntityBrief}" eg:"{CGenPbEntityEg}" ad:"{CGenPbEntityAd}")",
           ::ymeta::Meta);
  YX_FIELD(Path, R"(name:"path" short:"p" d:"manifest/protobuf/pbentity" brief:"{CGenPbEntityBriefPath}")",
           std::string);
  YX_FIELD(Package, R"(name:"package" short:"k" brief:"{CGenPbEntityBriefPackage}")", std::string);
  YX_FIELD(Link, R"(name:"link" short:"l" brief:"{CGenPbEntityBriefLink}")", std::string);
  YX_FIELD(Tables, R"(name:"tables" short:"t" brief:"{CGenPbEntityBriefTables}")", std::string);
  YX_FIELD(Prefix, R"(name:"prefix" short:"f" brief:"{CGenPbEntityBriefPrefix}")", std::string);
  YX_FIELD(RemovePrefix, R"(name:"removePrefix" short:"r" brief:"{CGenPbEntityBriefRemovePrefix}")", std::string);
  YX_FIELD(NameCase, R"(name:"nameCase" short:"n" d:"Camel" brief:"{CGenPbEntityBriefNameCase}")", std::string);
  YX_FIELD(JsonCase, R"(name:"jsonCase" short:"j" d:"CamelLower" brief:"{CGenPbEntityBriefJsonCase}")", std::string);
  YX_FIELD(Option, R"(name:"option" short:"o" brief:"{CGenPbEntityBriefOption}")", std::string);
};
struct CGenPbEntityOutput {
  YX_RECORD(CGenPbEntityOutput, "github.com/yondo/yx/cmd/yx/internal/cmd");
};

struct CGenPbEntity {
  YX_RECORD(CGenPbEntity, "github.com/yondo/yx/cmd/yx/internal/cmd");

  // One run per element of a configuration list at the node, else one run
  // on the input; every failure ends the process.
  rt::Result<rt::Ptr<CGenPbEntityOutput>> PbEntity(const rt::Context& ctx, CGenPbEntityInput in);
  YX_METHOD(PbEntity);
};

// Registers the help texts of `gen pbentity`.
void RegisterGenPbEntityTexts();

}  // namespace cmd
