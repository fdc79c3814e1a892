// `gen service`: one service file per logic package, declaring for each
// implementation record (sUser, sOrder, ...) an interface of its exported
// methods, a holder, an accessor and a registration function; then the
// logic folder's initialisation file and the blank import in main.go.
//
//   yx gen service                              // every package of internal/logic
//   yx gen service -f Camel -p user,order       // two packages, UserInfo.go style names
//   yx gen service -w internal/logic/user/user.go   // from a file watcher
#pragma once

#include <string>
#include <string_view>

#include "internal/rt/context.h"
#include "internal/rt/error.h"
#include "internal/rt/ptr.h"
#include "internal/rt/record.h"
#include "internal/rt/slice.h"
#include "util/ymeta/ymeta.h"

namespace cmd {

struct CGenServiceInput {
  YX_RECORD(CGenServiceInput, "github.com/yondo/yx/cmd/yx/internal/cmd");
  YX_EMBED(Meta,
           R"(name:"service" config:"{CGenServiceConfig}" usage:"{CGenServiceUsage}" brief:"{CGenServiceBrief}" eg:"{CGenServiceEg}")",
           ::ymeta::Meta);
  YX_FIELD(SrcFolder, R"(name:"srcFolder" short:"s" brief:"{CGenServiceBriefSrcFolder}" d:"internal/logic")",
           std::string);
  YX_FIELD(DstFolder, R"(name:"dstFolder" short:"d" brief:"{CGenServiceBriefDstFolder}" d:"internal/service")",
           std::string);
  YX_FIELD(DstFileNameCase, R"(name:"dstFileNameCase" short:"f" brief:"{CGenServiceBriefFileNameCase}" d:"Snake")",
           std::string);
  YX_FIELD(WatchFile, R"(name:"watchFile" short:"w" brief:"{CGenServiceBriefWatchFile}")", std::string);
  YX_FIELD(StPattern, R"(name:"stPattern" short:"a" brief:"{CGenServiceBriefStPattern}" d:"^s([A-Z]\\w+)$")",
           std::string);
  YX_FIELD(Packages, R"(name:"packages" short:"p" brief:"{CGenServiceBriefPackages}")", rt::Strings);
  YX_FIELD(ImportPrefix, R"(name:"importPrefix" short:"i" brief:"{CGenServiceBriefImportPrefix}")", std::string);
  YX_FIELD(Clear, R"(name:"clear" short:"l" brief:"{CGenServiceBriefClear}" orphan:"true")", bool) = false;
};
struct CGenServiceOutput {
  YX_RECORD(CGenServiceOutput, "github.com/yondo/yx/cmd/yx/internal/cmd");
};

struct CGenService {
  YX_RECORD(CGenService, "github.com/yondo/yx/cmd/yx/internal/cmd");

  // Generates the service files of the logic packages (in watch-file mode
  // only the changed file's package, from the project root, under the
  // watch-file lock). The output is always none.
  rt::Result<rt::Ptr<CGenServiceOutput>> Service(const rt::Context& ctx, CGenServiceInput in);
  YX_METHOD(Service);
};

// Registers the help texts of `gen service`.
void RegisterGenServiceTexts();

// The service file name (without ".go") of a logic package: name in the
// case named by case_name ("Lower", "Camel", "CamelLower", "Snake",
// "SnakeScreaming", "SnakeFirstUpper", "Kebab", "KebabScreaming", compared
// without regard to case); every other name gives Snake.
std::string getDstFileNameCase(std::string_view name, std::string_view case_name);

}  // namespace cmd
