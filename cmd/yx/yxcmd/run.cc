#include "cmd/yx/internal/utility/allyes/allyes.h"
#include "cmd/yx/internal/utility/mlog/mlog.h"
#include "cmd/yx/yxcmd/yxcmd.h"
#include "internal/platform/platform.h"
#include "internal/rt/panic.h"
#include "os/ycfg/ycfg.h"
#include "os/yfile/yfile.h"

namespace yxcmd {
namespace {

// A "hack" file or folder found by the file search becomes the only folder
// of the configuration's file adapter.
void UseHackFolder() {
  auto [path, err] = yfile::Search("hack");
  if (err) return;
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
