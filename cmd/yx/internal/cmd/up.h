// The `up` command: every framework module that the project's go.mod
// requires upgraded to its latest version, optionally the tool replaced by
// its latest release and the upgraded folders fixed with `yx fix`.
//
//   yx up        // go get -u <module>@latest and go mod tidy per module
//   yx up -cf    // also the tool, then `yx fix -p <folder>` once per folder
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/rt/context.h"
#include "internal/rt/error.h"
#include "internal/rt/ptr.h"
#include "internal/rt/record.h"
#include "util/ymeta/ymeta.h"

namespace cmd {

struct cUpInput {
  YX_RECORD(cUpInput, "github.com/yondo/yx/cmd/yx/internal/cmd");
  YX_EMBED(Meta, R"(name:"up" config:"yxcli.up")", ::ymeta::Meta);
  YX_FIELD(All, R"(name:"all" short:"a" brief:"upgrade both version and cli, auto fix codes" orphan:"true")",
           bool) = false;
  YX_FIELD(Cli, R"(name:"cli" short:"c" brief:"also upgrade CLI tool" orphan:"true")", bool) = false;
  YX_FIELD(Fix,
           R"tag(name:"fix" short:"f" brief:"auto fix codes(it only make sense if cli is to be upgraded)" orphan:"true")tag",
           bool) = false;
};
struct cUpOutput {
  YX_RECORD(cUpOutput, "github.com/yondo/yx/cmd/yx/internal/cmd");
};

struct cUp {
  YX_RECORD(cUp, "github.com/yondo/yx/cmd/yx/internal/cmd");
  YX_EMBED(Meta, R"(name:"up" brief:"upgrade Yondo version/tool to latest one in current project" eg:"{cUpEg}")",
           ::ymeta::Meta);

  rt::Result<rt::Ptr<cUpOutput>> Index(const rt::Context& ctx, cUpInput in);
  YX_METHOD(Index);
};

// One framework module that go.mod requires, and its version there.
struct Package {
  std::string Name;
  std::string Version;
  bool operator==(const Package&) const = default;
};

struct doUpgradeVersionOutputItem {
  std::string DirPath;  // the folder of the go.mod
  std::string Version;  // the module's version before the upgrade
};
struct doUpgradeVersionOutput {
  std::vector<doUpgradeVersionOutputItem> Items;
};

// The framework requirement of one go.mod line: the line trimmed, every
// leading "require " removed, and, when it then begins with the framework's
// module path and "/", its first two blank-separated parts (name,
// version). A line without a version is none.
std::optional<Package> RequiredPackage(std::string_view line);
// RequiredPackage of every line of a go.mod text, in file order.
std::vector<Package> RequiredPackages(std::string_view go_mod);

// Upgrades the modules of the nearest go.mod at or above the working
// folder; nothing without one.
rt::Result<doUpgradeVersionOutput> doUpgradeVersion(const rt::Context& ctx, const cUpInput& in);
// Replaces the running tool by the release for this platform.
rt::error doUpgradeCLI(const rt::Context& ctx);
// Runs `yx fix -p folder`; its failure is ignored.
rt::error doAutoFixing(const rt::Context& ctx, std::string_view folder, std::string_view version);

// Registers the help texts of `up`.
void RegisterUpTexts();

}  // namespace cmd
