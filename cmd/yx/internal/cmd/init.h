// The `init` command: a new project in the folder NAME from one of the two
// project templates packed into the tool, its module renamed to the
// folder's name.
//
//   yx init demo        // template-single into ./demo, module "demo"
//   yx init mono -m -u  // template-mono, then the latest framework version
#pragma once

#include <string>
#include <string_view>

#include "internal/rt/context.h"
#include "internal/rt/error.h"
#include "internal/rt/ptr.h"
#include "internal/rt/record.h"
#include "util/ymeta/ymeta.h"

namespace cmd {

struct cInitInput {
  YX_RECORD(cInitInput, "github.com/yondo/yx/cmd/yx/internal/cmd");
  YX_EMBED(Meta, R"(name:"init")", ::ymeta::Meta);
  YX_FIELD(Name, R"(name:"NAME" arg:"true" v:"required" brief:"{cInitNameBrief}")", std::string);
  YX_FIELD(Mono, R"(name:"mono" short:"m" brief:"initialize a mono-repo instead a single-repo" orphan:"true")",
           bool) = false;
  YX_FIELD(Update, R"(name:"update" short:"u" brief:"update to the latest yondo version" orphan:"true")",
           bool) = false;
};
struct cInitOutput {
  YX_RECORD(cInitOutput, "github.com/yondo/yx/cmd/yx/internal/cmd");
};

struct cInit {
  YX_RECORD(cInit, "github.com/yondo/yx/cmd/yx/internal/cmd");
  YX_EMBED(Meta, R"(name:"init" brief:"{cInitBrief}" eg:"{cInitEg}")", ::ymeta::Meta);

  // Asks before writing into a folder that is not empty (unless all-yes):
  // only "y" goes on. Exports the template, renames its module path in
  // every file but those of the ignore list, and with Update upgrades the
  // framework and tidies the module (a failure there ends the tool).
  rt::Result<rt::Ptr<cInitOutput>> Index(const rt::Context& ctx, cInitInput in);
  YX_METHOD(Index);
};

// Registers the help texts of `init`.
void RegisterInitTexts();

// The module path of a template: the code host and organisation of the
// framework's module path, "/", the template name.
std::string TemplateModulePath(std::string_view template_name);

}  // namespace cmd
