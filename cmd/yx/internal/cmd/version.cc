/*
 * Reports the tool's version, the framework version that the current project requires, the path of
 * the executable and the build details. The project part reads go.mod as text and takes the first
 * line that requires the framework itself. A failure there is printed in place of the version, so
 * the command still goes on and succeeds.
 */
#include "cmd/yx/internal/cmd/version.h"

#include <string_view>

#include "cmd/yx/internal/settings/settings.h"
#include "cmd/yx/internal/utility/mlog/mlog.h"
#include "errors/yerror/yerror.h"
#include "os/ybuild/ybuild.h"
#include "os/yfile/yfile.h"
#include "text/ystr/ystr.h"

namespace cmd {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// The version of a requirement line "M <rest>" or "M/vN <rest>"; empty when
// the line is no requirement of the framework.
std::string RequiredVersion(std::string_view line) {
  const std::string_view module = settings::ModulePath();
  if (!line.starts_with(module)) return "";
  std::string_view rest = line.substr(module.size());
  // For "/v2 v2.5.0" this removes "/v2" and leaves " v2.5.0", which is trimmed to "v2.5.0".
  if (rest.size() >= 3 && rest[0] == '/' && rest[1] == 'v' && rest[2] >= '0' && rest[2] <= '9') rest.remove_prefix(3);
  // A blank must follow the module path. This turns away a submodule, whose rest begins
  // "/contrib", and a longer name such as yxtra, whose rest begins "tra".
  if (rest.empty() || !IsSpace(rest.front())) return "";
  return ystr::Trim(rest);
}

}  // namespace

std::string RequiredYondoVersion(std::string_view gomod) {
  for (const std::string& raw : ystr::SplitAndTrim(gomod, "\n")) {
    // A copy is needed because the loop strips each leading "require " from it.
    std::string line = raw;
    while (line.starts_with("require ")) line = ystr::Trim(std::string_view(line).substr(8));
    if (std::string version = RequiredVersion(line); !version.empty()) return version;
  }
  return "";
}

rt::Result<std::string> getYXVersionOfCurrentProject() {
  // Looks in the working folder alone, whereas the upgrade command also searches the folders
  // above.
  const std::string path = yfile::Join(yfile::Pwd(), "go.mod");
  if (!yfile::IsFile(path)) return {"", yerror::New("cannot find go.mod")};
  if (std::string version = RequiredYondoVersion(yfile::GetContents(path)); !version.empty()) return {version, nullptr};
  return {"", yerror::New("cannot find yondo requirement in go.mod")};
}

rt::Result<rt::Ptr<cVersionOutput>> cVersion::Index(const rt::Context& ctx, cVersionInput in) {
  mlog::Printf("Yondo CLI Tool %s, %s", ybuild::kVersion, settings::ProductAddress());
  auto [version, err] = getYXVersionOfCurrentProject();
  mlog::Printf("Yondo Version: %s", err ? err->Error() : version + " in current go.mod");
  mlog::Printf("CLI Installed At: %s", yfile::SelfPath());
  const ybuild::BuildInfo info = ybuild::Info();
  if (info.Yondo.empty()) {
    mlog::Print("Current is a custom installed version, no installation information.");
  } else {
    // Trim takes off the newlines at both ends of the format, which are there for its layout in
    // the source.
    mlog::Print(ystr::Trim(rt::Sprintf(
        "\nCLI Built Detail:\n  Go Version:  %s\n  YX Version:  %s\n  Git Commit:  %s\n  Build Time:  %s\n",
        info.Golang, info.Yondo, info.Git.empty() ? std::string("none") : info.Git, info.Time)));
  }
  return {rt::New<cVersionOutput>(), nullptr};
}

}  // namespace cmd
