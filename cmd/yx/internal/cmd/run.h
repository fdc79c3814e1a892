// The `run` command: builds a Go program, starts it, and rebuilds and
// restarts it whenever a Go file under the working folder changes, until
// the tool is interrupted, which also stops the program.
//
//   yx run main.go                 // ./main, rebuilt 1.5 s after a change
//   yx run main.go -a "-p 8080"    // the program gets the arguments -p and 8080
#pragma once

#include <string>

#include "internal/rt/context.h"
#include "internal/rt/error.h"
#include "internal/rt/ptr.h"
#include "internal/rt/record.h"
#include "util/ymeta/ymeta.h"

namespace cmd {

struct cRunInput {
  YX_RECORD(cRunInput, "github.com/yondo/yx/cmd/yx/internal/cmd");
  YX_EMBED(Meta, R"(name:"run")", ::ymeta::Meta);
  YX_FIELD(File, R"(name:"FILE" arg:"true" v:"required" brief:"{cRunFileBrief}")", std::string);
  YX_FIELD(Path, R"(name:"path" short:"p" brief:"{cRunPathBrief}" d:"./")", std::string);
  YX_FIELD(Extra, R"(name:"extra" short:"e" brief:"{cRunExtraBrief}")", std::string);
  YX_FIELD(Args, R"(name:"args" short:"a" brief:"{cRunArgsBrief}")", std::string);
};
struct cRunOutput {
  YX_RECORD(cRunOutput, "github.com/yondo/yx/cmd/yx/internal/cmd");
};

struct cRun {
  YX_RECORD(cRun, "github.com/yondo/yx/cmd/yx/internal/cmd");
  YX_EMBED(Meta, R"(name:"run" usage:"{cRunUsage}" brief:"{cRunBrief}" eg:"{cRunEg}" dc:"{cRunDc}")",
           ::ymeta::Meta);

  // Returns only by ending the process, on SIGINT or SIGTERM.
  rt::Result<rt::Ptr<cRunOutput>> Index(const rt::Context& ctx, cRunInput in);
  YX_METHOD(Index);
};

// The state of one run command.
struct cRunApp {
  std::string File;     // the Go file or package to build
  std::string Path;     // the output folder
  std::string Options;  // extra build options, split at white space
  std::string Args;     // the program's arguments, split at white space

  // One build-and-restart pass; passes run one at a time. A failed build
  // keeps the program that runs.
  void Run(const rt::Context& ctx) const;
};

// Registers the help texts of `run`.
void RegisterRunTexts();

}  // namespace cmd
