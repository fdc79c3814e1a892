/*
 * Makes one shell alias permanent by editing the user's zsh start file.
 */
#include "cmd/yx/yxcmd/yxcmd.h"
#include "os/yfile/yfile.h"

namespace yxcmd {

void handleZshAlias() {
  constexpr std::string_view kAlias = "alias yx=yx";
  auto [path, err] = yfile::Home(".zshrc");
  if (err || !yfile::IsFile(path)) return;
  // A plain substring search over the whole file, so a commented-out alias line also counts as
  // present.
  if (yfile::GetContents(path).find(kAlias) != std::string::npos) return;
  (void)yfile::PutContentsAppend(path, "\n" + std::string(kAlias) + "\n");
}

}  // namespace yxcmd
