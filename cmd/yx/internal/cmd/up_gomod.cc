/*
 * Picks the framework's modules out of go.mod text, line by line, without parsing blocks: a line
 * inside "require (" and one with its own "require" reduce to the same form.
 */
#include "cmd/yx/internal/cmd/up.h"
#include "cmd/yx/internal/settings/settings.h"
#include "text/ystr/ystr.h"

namespace cmd {

std::optional<Package> RequiredPackage(std::string_view line) {
  std::string text = ystr::Trim(line);
  while (text.starts_with("require ")) text = ystr::Trim(std::string_view(text).substr(8));
  // The slash keeps out modules whose name merely begins alike, such as github.com/yondo/yxtra.
  const std::string prefix = std::string(settings::ModulePath()) + "/";
  if (!text.starts_with(prefix)) return std::nullopt;
  const rt::Strings parts = ystr::SplitAndTrim(text, " ");
  if (parts.Len() < 2) return std::nullopt;
  return Package{parts[0], parts[1]};
}

std::vector<Package> RequiredPackages(std::string_view go_mod) {
  std::vector<Package> packages;
  while (!go_mod.empty()) {
    const std::size_t end = go_mod.find('\n');
    // On a last line without a newline, end is npos and substr takes all that is left.
    if (std::optional<Package> p = RequiredPackage(go_mod.substr(0, end))) packages.push_back(std::move(*p));
    go_mod = end == std::string_view::npos ? std::string_view() : go_mod.substr(end + 1);
  }
  return packages;
}

}  // namespace cmd
