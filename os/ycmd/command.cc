/*
 * Links commands into a tree by parent and child, and reads the running command back from a
 * context.
 */
#include "os/ycmd/command.h"

#include "errors/yerror/yerror.h"
#include "internal/utils/text.h"

namespace ycmd {

rt::error Command::AddCommand(const std::vector<rt::Ptr<Command>>& commands) {
  for (const rt::Ptr<Command>& cmd : commands) {
    // The trimmed name is written back to the caller's command, even if it is then refused.
    cmd->Name = utils::Trim(cmd->Name);
    if (cmd->Name.empty()) return yerror::New("command name should not be empty");
    for (const rt::Ptr<Command>& existing : commands_) {
      if (existing->Name == cmd->Name) {
        return yerror::Newf("command \"%s\" is already added to command \"%s\"", cmd->Name, Name);
      }
    }
    cmd->parent_ = this;
    // Appending inside the loop lets the check above catch two equal names within one call;
    // commands added before an error stay.
    commands_.push_back(cmd);
  }
  return nullptr;
}

rt::Ptr<Command> CommandFromCtx(const rt::Context& ctx) {
  const rt::Any value = ctx.Value(CtxKeyCommand);
  if (const rt::Ptr<Command>* cmd = value.As<rt::Ptr<Command>>()) return *cmd;
  return nullptr;
}

}  // namespace ycmd
