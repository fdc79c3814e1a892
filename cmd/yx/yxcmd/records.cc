/*
 * Builds the tool's command tree: a root object comes first, the command records are attached to
 * it, and the finished root is wrapped in a Command.
 */
#include "cmd/yx/internal/cmd/cmd.h"
#include "cmd/yx/yxcmd/yxcmd.h"

namespace yxcmd {

std::vector<rt::Any> CommandRecords() {
  return {
      rt::Any(cmd::cUp{}),
      rt::Any(cmd::cEnv{}),
      rt::Any(cmd::cFix{}),
      rt::Any(cmd::cRun{}),
      rt::Any(cmd::cGen{}),
      rt::Any(cmd::cTpl{}),
      rt::Any(cmd::cInit{}),
      rt::Any(cmd::cPack{}),
      rt::Any(cmd::Build),
      rt::Any(cmd::cDocker{}),
      rt::Any(cmd::cInstall{}),
      rt::Any(cmd::cVersion{}),
  };
}

rt::Result<rt::Ptr<Command>> GetCommand(const rt::Context& ctx) {
  auto [root, err] = ycmd::NewFromObject(cmd::cYX{});
  // A failed root is thrown, while a failed add just below goes back to the caller as the result's
  // error.
  if (err) rt::Throw(err);
  if (rt::error add_err = root->AddObject(CommandRecords())) return {nullptr, add_err};
  return {rt::New<Command>(root), nullptr};
}

}  // namespace yxcmd
