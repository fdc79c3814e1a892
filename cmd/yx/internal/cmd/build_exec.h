// Running the Go tool chain, docker and the tool itself from `build`,
// `run` and `docker`: as argument vectors, so that no shell reads names,
// paths and options taken from a project's configuration or file names.
//
//   rt::Strings argv = {"go", "build", "-o", output};
//   argv.Append(cmd::SplitWords(extra));
//   mlog::Print(cmd::CommandLine(argv));
//   auto [text, err] = cmd::ExecCapture(ctx, argv);
#pragma once

#include <string>
#include <string_view>

#include "internal/rt/context.h"
#include "internal/rt/error.h"
#include "internal/rt/slice.h"

namespace cmd {

// The words of text, cut at runs of white space.
rt::Strings SplitWords(std::string_view text);

// The argument vector as one command line that the system shell reads
// back into the same words.
std::string CommandLine(const rt::Strings& argv);

// Runs the program argv[0], found on the search path, with the arguments
// that follow, and waits. ExecCapture collects standard output and error
// into one text in the order written (also when the program fails);
// ExecRun hands it the tool's standard streams. A program not found is the
// error "command \"<name>\" not found in your environment".
rt::Result<std::string> ExecCapture(const rt::Context& ctx, const rt::Strings& argv);
rt::error ExecRun(const rt::Context& ctx, const rt::Strings& argv);

}  // namespace cmd
