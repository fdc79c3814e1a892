// The `gen pb` generator: compiles every proto file of a folder with protoc
// and its Go and gRPC plug-ins, turns the comments on message fields into
// struct tags of the generated Go records, and writes a gRPC controller per
// service with a stub for each method the controller lacks.
//
//   // yx gen pb -p manifest/protobuf -a api -c internal/controller
//   CGenPbInput in;
//   in.Path = "manifest/protobuf";
//   auto [out, err] = CGenPb{}.Pb(ctx, in);
#pragma once

#include <string>

#include "internal/rt/context.h"
#include "internal/rt/error.h"
#include "internal/rt/ptr.h"
#include "internal/rt/record.h"
#include "util/ymeta/ymeta.h"

namespace cmd {

struct CGenPbInput {
  YX_RECORD(CGenPbInput, "github.com/yondo/yx/cmd/yx/internal/cmd");
  YX_EMBED(Meta, R"(name:"pb" config:"{CGenPbConfig}" brief:"{CGenPbBrief}" eg:"{CGenPbEg}")", ::ymeta::Meta);
  YX_FIELD(Path, R"(name:"path" short:"p" d:"manifest/protobuf" brief:"protobuf file folder path")", std::string);
  YX_FIELD(OutputApi, R"(name:"api" short:"a" d:"api" brief:"output folder path storing generated go files of api")",
           std::string);
  YX_FIELD(OutputCtrl,
           R"(name:"ctrl" short:"c" d:"internal/controller" brief:"output folder path storing generated go files of controller")",
           std::string);
};
struct CGenPbOutput {
  YX_RECORD(CGenPbOutput, "github.com/yondo/yx/cmd/yx/internal/cmd");
};

struct CGenPb {
  YX_RECORD(CGenPb, "github.com/yondo/yx/cmd/yx/internal/cmd");

  // Runs protoc once per proto file, then adds the comment tags and writes
  // the controllers; a failure before the tags ends the process, a later
  // one is the error.
  rt::Result<rt::Ptr<CGenPbOutput>> Pb(const rt::Context& ctx, CGenPbInput in);
  YX_METHOD(Pb);
};

// Registers the help texts of `gen pb`.
void RegisterGenPbTexts();

}  // namespace cmd
