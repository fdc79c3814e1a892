/*
 * Upgrades a project in a fixed order: first the framework modules of its go.mod, then on request
 * the tool itself, and last the project's code through the tool's own fix command. The module step
 * hands on a list of folders and old versions, which decides where the fix runs. An error in the
 * first two steps ends the command before the closing message.
 */
#include "cmd/yx/internal/cmd/up.h"

#include <set>
#include <string>

#include "cmd/yx/internal/cmd/up_go.h"
#include "cmd/yx/internal/utility/mlog/mlog.h"
#include "cmd/yx/internal/utility/utils/utils.h"
#include "os/yfile/yfile.h"
#include "util/ytag/ytag.h"

namespace cmd {

void RegisterUpTexts() { ytag::Sets({{"cUpEg", "\nyx up\nyx up -a\nyx up -c\nyx up -cf\n"}}); }

rt::Result<doUpgradeVersionOutput> doUpgradeVersion(const rt::Context& ctx, const cUpInput& in) {
  mlog::Print("start upgrading version...");
  doUpgradeVersionOutput out;
  const std::string go_mod = utils::GetModPath();
  // Having no go.mod is no error: the empty item list leaves nothing to fix, and the tool can
  // still be upgraded.
  if (go_mod.empty()) return {out, nullptr};
  const std::string folder = yfile::Dir(go_mod);
  std::vector<Package> packages;
  rt::error read_err = yfile::ReadLines(go_mod, [&](std::string_view line) -> rt::error {
    // The requirements are collected before the first go get, which rewrites go.mod, so each
    // p.Version is the one from before the run.
    if (std::optional<Package> p = RequiredPackage(line)) packages.push_back(std::move(*p));
    return nullptr;
  });
  if (read_err) return {out, read_err};
  for (const Package& p : packages) {
    mlog::Printf("upgrading \"%s\" from \"%s\" to \"latest\"", p.Name, p.Version);
    if (rt::error err = GoGetLatest(ctx, folder, p.Name)) return {out, err};
    if (rt::error err = utils::GoModTidy(ctx, folder)) return {out, err};
    out.Items.push_back({folder, p.Version});
  }
  return {out, nullptr};
}

rt::error doAutoFixing(const rt::Context& ctx, std::string_view folder, std::string_view version) {
  mlog::Printf("auto fixing directory path \"%s\" from version \"%s\" ...", folder, version);
  (void)RunIn(ctx, "", yfile::SelfPath(), {"fix", "-p", std::string(folder)});
  return nullptr;
}

rt::Result<rt::Ptr<cUpOutput>> cUp::Index(const rt::Context& ctx, cUpInput in) {
  if (in.All) in.Cli = in.Fix = true;
  auto [upgraded, err] = doUpgradeVersion(ctx, in);
  if (err) return {nullptr, err};
  if (in.Cli) {
    if (rt::error cli_err = doUpgradeCLI(ctx)) return {nullptr, cli_err};
    if (in.Fix) {
      std::set<std::string> fixed;
      for (const doUpgradeVersionOutputItem& item : upgraded.Items) {
        // insert().second is true just for the first item of a folder, so two modules of one
        // go.mod lead to one fix, announced with the first module's old version.
        if (fixed.insert(item.DirPath).second) (void)doAutoFixing(ctx, item.DirPath, item.Version);
      }
    }
  }
  mlog::Print("");
  mlog::Print("👏congratulations! you've upgraded to the latest version of Yondo! enjoy it!👏");
  mlog::Print("");
  return {rt::New<cUpOutput>(), nullptr};
}

}  // namespace cmd
