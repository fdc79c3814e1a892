// The root command of yx and its wiring: the command tree from the root
// record and the command records, and the run around it (the "hack"
// configuration folder, the shell alias, the all-yes switch).
//
//   auto [command, err] = yxcmd::GetCommand(ctx);
//   command->Run(ctx);   // ends the process itself on failure
#pragma once

#include <vector>

#include "internal/rt/any.h"
#include "internal/rt/context.h"
#include "internal/rt/error.h"
#include "internal/rt/ptr.h"
#include "os/ycmd/ycmd.h"

namespace yxcmd {

// The tool's root command.
class Command {
 public:
  explicit Command(rt::Ptr<ycmd::Command> root) : root_(std::move(root)) {}

  rt::error AddCommand(const std::vector<rt::Ptr<ycmd::Command>>& commands) { return root_->AddCommand(commands); }
  rt::error AddObject(const std::vector<rt::Any>& objects) { return root_->AddObject(objects); }
  void Print() const { root_->Print(); }
  rt::Result<rt::Any> RunWithValueError(const rt::Context& ctx) { return root_->RunWithValueError(ctx); }

  // Runs the tree; an error ends the process with status 1 through the
  // tool's logger, a panic carrying an error too, after its text.
  void Run(const rt::Context& ctx);

 private:
  rt::Ptr<ycmd::Command> root_;
};

// The command records in the order help lists them.
std::vector<rt::Any> CommandRecords();

// The root built from cYX with every command record added.
rt::Result<rt::Ptr<Command>> GetCommand(const rt::Context& ctx);

// Appends "alias yx=yx" to an existing ~/.zshrc that lacks it; errors are
// silent, and a missing file is never made.
void handleZshAlias();

}  // namespace yxcmd
