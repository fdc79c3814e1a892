/*
 * Finds the go.mod that governs a path by climbing parent folders, and derives import paths from
 * its module line. Both searches stop when a folder is its own parent, which is the root, and
 * answer with empty text.
 */
#include <string>

#include "cmd/yx/internal/utility/utils/utils.h"
#include "internal/platform/platform.h"
#include "os/yfile/yfile.h"
#include "os/yproc/yproc.h"
#include "text/yregex/yregex.h"
#include "text/ystr/ystr.h"

namespace utils {
namespace {

constexpr std::string_view kGoMod = "go.mod";

// The module path of a go.mod text that begins with its module line, or
// empty text.
std::string ModulePath(std::string_view go_mod) {
  // The dot does not match a newline, so the capture ends with the first line.
  auto [match, err] = yregex::MatchString(R"(^module\s+(.+)\s*)", go_mod);
  if (err || match.Len() < 2) return "";
  return ystr::Trim(match[1]);
}

}  // namespace

rt::error GoModTidy(const rt::Context& ctx, std::string_view folder) {
  return yproc::ShellRun(ctx, "cd " + platform::QuoteShellArg(folder) + " && go mod tidy");
}

std::string GetImportPath(std::string_view file_path) {
  std::string real = yfile::RealPath(file_path);
  // A path that does not resolve is created as a folder, so asking for its import path can change
  // the disk.
  if (real.empty()) {
    (void)yfile::Mkdir(file_path);
    real = yfile::RealPath(file_path);
    if (real.empty()) return "";
  }
  std::string folder = yfile::Dir(real);
  std::string suffix = yfile::IsDir(real) ? yfile::Basename(real) : "";
  while (!yfile::IsFile(yfile::Join(folder, kGoMod))) {
    const std::string parent = yfile::Dir(folder);
    if (parent == folder) return "";
    // With go.mod in /w/app, the folder /w/app/internal/x starts as suffix "x" and becomes
    // "internal/x"; module example.com/app then gives example.com/app/internal/x.
    suffix = yfile::Basename(folder) + "/" + suffix;
    folder = parent;
  }
  const std::string module = ModulePath(yfile::GetContents(yfile::Join(folder, kGoMod)));
  if (module.empty()) return "";
  const std::string path = ystr::Replace(module + "/" + suffix, "\\", "/");
  // A file directly beside go.mod has an empty suffix, which leaves a trailing slash to drop.
  return ystr::TrimRight(path, "/");
}

std::string GetModPath() {
  std::string folder = yfile::Pwd();
  for (;;) {
    const std::string go_mod = yfile::Join(folder, kGoMod);
    if (yfile::IsFile(go_mod)) return go_mod;
    const std::string parent = yfile::Dir(folder);
    if (parent == folder) return "";
    folder = parent;
  }
}

}  // namespace utils
