#include "cmd/yx/internal/utility/allyes/allyes.h"
#include "cmd/yx/internal/utility/mlog/mlog.h"
#include "cmd/yx/yxcmd/yxcmd.h"
#include "internal/platform/platform.h"
#include "internal/rt/panic.h"
#include "os/ycfg/ycfg.h"
#include "os/yfile/yfile.h"

namespace yxcmd {
namespace {

// The file search's order: as written, then in the working folder, the
// program's folder and the main source folder. yfile::Search finds the
// main source folder from the debug information, which costs most of a
// run's start; the tool's own is known when it is built.
std::string FindHack() {
  constexpr std::string_view kName = "hack";
  for (const std::string& folder : {std::string(), yfile::Pwd(), yfile::SelfDir(), std::string(YX_SOURCE_ROOT "/cmd/yx")}) {
    const std::string path = folder.empty() ? std::string(kName) : yfile::Join(folder, kName);
    if (yfile::Exists(path)) return yfile::Abs(path);
  }
  return "";
}

// A "hack" file or folder becomes the only folder of the configuration's
// file adapter.
void UseHackFolder() {
  const std::string path = FindHack();
  if (path.empty()) return;
  auto file = std::dynamic_pointer_cast<ycfg::AdapterFile>(ycfg::Instance()->GetAdapter().shared());
  if (!file) return;
  if (rt::error set_err = file->SetPath(path)) mlog::Fatal(set_err);
}

}  // namespace

void Command::Run(const rt::Context& ctx) {
  try {
    UseHackFolder();
    handleZshAlias();
    allyes::Init();
    if (rt::error err = RunWithValueError(ctx).err) mlog::Fatalf("%+v", err);
  } catch (const rt::Panic& panic) {
    const rt::error err = panic.value().AsError();
    if (!err) throw;
    mlog::Print(err->Error());
    // A failure, though outside the command tree.
    platform::Exit(1);
  }
}

}  // namespace yxcmd
