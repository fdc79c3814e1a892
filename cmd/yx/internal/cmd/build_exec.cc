/*
 * Turns argument vectors into child processes and into printable text, and cuts free option text
 * into words for such vectors. Both runners go through NewChild, which resolves the program first,
 * so a missing one comes back as an error before anything starts.
 */
#include "cmd/yx/internal/cmd/build_exec.h"

#include <memory>

#include "errors/yerror/yerror.h"
#include "internal/platform/platform.h"
#include "os/yproc/yproc.h"

namespace cmd {
namespace {

bool IsWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// An empty argv takes the same error path as an unknown program, with an empty name in the
// message.
rt::Result<yproc::ProcessPtr> NewChild(const rt::Strings& argv) {
  const std::string path = argv.Empty() ? std::string() : yproc::SearchBinary(argv[0]);
  if (path.empty()) {
    return {nullptr, yerror::Newf("command \"%s\" not found in your environment", argv.Empty() ? "" : argv[0])};
  }
  return {yproc::NewProcess(path, argv.Sub(1)), nullptr};
}

}  // namespace

rt::Strings SplitWords(std::string_view text) {
  rt::Strings words = rt::Strings::Make(0);
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsWhiteSpace(text[i])) ++i;
    // Trailing white space leaves start equal to i at the end of text, so no empty word is added:
    // " -v  -x " gives "-v" and "-x".
    const std::size_t start = i;
    while (i < text.size() && !IsWhiteSpace(text[i])) ++i;
    if (i > start) words.Append(std::string(text.substr(start, i - start)));
  }
  return words;
}

std::string CommandLine(const rt::Strings& argv) {
  std::string line;
  for (const std::string& word : argv) {
    if (!line.empty()) line += ' ';
    line += platform::QuoteShellArg(word);
  }
  return line;
}

rt::Result<std::string> ExecCapture(const rt::Context& ctx, const rt::Strings& argv) {
  auto [process, err] = NewChild(argv);
  if (err) return {"", err};
  auto output = std::make_shared<std::string>();
  // Both streams share one buffer, which keeps error text in place among the normal output.
  process->Stdout = yproc::Stream::Buffer(output);
  process->Stderr = yproc::Stream::Buffer(output);
  rt::error run_err = process->Run(ctx);
  return {*output, run_err};
}

rt::error ExecRun(const rt::Context& ctx, const rt::Strings& argv) {
  auto [process, err] = NewChild(argv);
  if (err) return err;
  return process->Run(ctx);
}

}  // namespace cmd
