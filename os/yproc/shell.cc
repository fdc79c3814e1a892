#include "internal/platform/platform.h"
#include "internal/rt/env.h"
#include "internal/rt/panic.h"
#include "os/yproc/shell_words.h"
#include "os/yproc/yproc.h"

namespace yproc {
namespace {

// The shell's program and arguments for one command text. cmd.exe reads
// its command line by rules of its own rather than those by which the
// launch joins arguments, so there the text goes as separate words.
ProcessPtr ShellProcess(std::string_view command, const rt::Strings& env) {
#ifdef _WIN32
  rt::Strings args{"/c"};
  args.Append(ParseCommand(command));
  return NewProcess(SearchBinary("cmd.exe"), args, env);
#else
  const rt::Strings argv = platform::ShellCommand(command);
  return NewProcess(argv[0], argv.Sub(1), env);
#endif
}

}  // namespace

rt::error ShellRun(const rt::Context& ctx, std::string_view command) { return ShellProcess(command, {})->Run(ctx); }

void MustShellRun(const rt::Context& ctx, std::string_view command) {
  if (rt::error err = ShellRun(ctx, command)) rt::Throw(err);
}

rt::Result<std::string> ShellExec(const rt::Context& ctx, std::string_view command, const rt::Strings& env) {
  ProcessPtr p = ShellProcess(command, env);
  auto output = std::make_shared<std::string>();
  p->Stdout = Stream::Buffer(output);
  p->Stderr = p->Stdout;
  if (auto [pid, err] = p->Start(ctx); err) return {"", err};
  rt::error err = p->Wait();
  return {std::move(*output), err};
}

bool IsChild() {
  const std::string ppid = rt::Getenv(kEnvKeyPPid);
  return !ppid.empty() && ppid != "0";
}

}  // namespace yproc
