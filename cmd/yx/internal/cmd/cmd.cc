/*
 * Decides what yx does when no sub-command is named, and gathers the help-text registration of the
 * command files in one call. Index takes one of three paths: the version output, an installation
 * after the answer "y", or the root help. The answer starts as "n", so when the running binary is
 * itself the installed copy no question is asked and the help follows at once.
 */
#include "cmd/yx/internal/cmd/cmd.h"

#include "cmd/yx/internal/service/service.h"
#include "cmd/yx/internal/utility/mlog/mlog.h"
#include "os/ybuild/ybuild.h"
#include "os/ycmd/ycmd.h"
#include "text/ystr/ystr.h"
#include "util/ytag/ytag.h"

namespace cmd {

void RegisterRootTexts() {
  // The key must match the placeholder "{cYXAd}" in the ad tag of cYX.
  ytag::Sets({{"cYXAd", "\nADDITIONAL\n    Use \"yx COMMAND -h\" for details about a command.\n"}});
}

void RegisterTexts() {
  RegisterRootTexts();
  RegisterGenTexts();
  RegisterGenEnumsTexts();
  RegisterGenCtrlTexts();
  RegisterGenPbTexts();
  RegisterGenServiceTexts();
  RegisterGenDaoTexts();
  RegisterRunTexts();
  RegisterPackTexts();
  RegisterBuildTexts();
  RegisterDockerTexts();
  RegisterInitTexts();
  RegisterUpTexts();
  RegisterTplTexts();
}

rt::Result<rt::Ptr<cYXOutput>> cYX::Index(const rt::Context& ctx, cYXInput in) {
  // The version command's own output record is dropped, since this method returns a different
  // output type.
  if (in.Version) return {nullptr, cVersion{}.Index(ctx, cVersionInput{}).err};
  const std::string question = rt::Sprintf("do you want to install yx(%s) binary to your system? [y/n]: ", ybuild::kVersion);
  std::string answer = "n";
  const auto [installed, found] = service::Install.IsInstalled();
  if (!found) {
    mlog::Print("hi, it seams it's the first time you installing yx cli.");
    answer = ycmd::Scan(question);
  } else if (!installed.IsSelf) {
    mlog::Print("hi, you have installed yx cli.");
    answer = ycmd::Scan(question);
  }
  if (ystr::Equal(answer, "y")) {
    if (rt::error err = service::Install.Run(ctx)) return {nullptr, err};
    (void)ycmd::Scan("press `Enter` to exit...");
    return {rt::New<cYXOutput>(), nullptr};
  }
  ycmd::CommandFromCtx(ctx)->Print();
  return {rt::New<cYXOutput>(), nullptr};
}

}  // namespace cmd
