#include "cmd/yx/internal/cmd/run.h"

#include <mutex>

#include "cmd/yx/internal/cmd/build_exec.h"
#include "cmd/yx/internal/utility/mlog/mlog.h"
#include "container/ytype/ytype.h"
#include "internal/platform/platform.h"
#include "internal/rt/task.h"
#include "os/yfile/yfile.h"
#include "os/yfsnotify/yfsnotify.h"
#include "os/yproc/yproc.h"
#include "os/ytimer/ytimer.h"
#include "util/ytag/ytag.h"

namespace cmd {
namespace {

// How long after a change its pass starts: an editor's save is several
// events, and saves in a row are one change.
const ytime::Duration kChangeDelay = 1500 * ytime::Millisecond;

// Held by every pass, the first included, and by the stop at the end.
std::mutex& PassMutex() {
  static auto* const mu = new std::mutex;
  return *mu;
}

// The last started program; guarded by PassMutex.
yproc::ProcessPtr& RunningProgram() {
  static auto* const program = new yproc::ProcessPtr;
  return *program;
}

// Set while a change-triggered pass is due and has not begun to build, so
// that the changes in that time are left to it; a change after it began
// building schedules the next pass.
ytype::Bool& ChangePending() {
  static auto* const pending = new ytype::Bool;
  return *pending;
}

void OnChange(const rt::Context& ctx, const cRunApp& app, const yfsnotify::EventPtr& event) {
  if (yfile::ExtName(event->Path) != "go") return;
  if (!ChangePending().Cas(false, true)) return;
  ytimer::AddOnce(ctx, kChangeDelay, [app, change = event->String()](const rt::Context& job_ctx) {
    mlog::Printf("go file changes: %s", change);
    app.Run(job_ctx);
  });
}

// Kills the last started program, on the way out.
void StopProgram() {
  std::lock_guard lock(PassMutex());
  if (RunningProgram()) (void)RunningProgram()->Kill();
}

}  // namespace

void RegisterRunTexts() {
  ytag::Sets({
      {"cRunUsage", "yx run FILE [OPTION]"},
      {"cRunBrief", "running go codes with hot-compiled-like feature"},
      {"cRunEg",
       "\nyx run main.go\n"
       "yx run main.go --args \"server -p 8080\"\n"
       "yx run main.go -mod=vendor\n"},
      {"cRunDc",
       "\nThe \"run\" command is used for running go codes with hot-compiled-like feature,\n"
       "which compiles and runs the go codes asynchronously when codes change.\n"},
      {"cRunFileBrief", "building file path."},
      {"cRunPathBrief", "output directory path for built binary file. it's \"manifest/output\" in default"},
      {"cRunExtraBrief", "the same options as \"go run\"/\"go build\" except some options as follows defined"},
      {"cRunArgsBrief", "custom arguments for your process"},
  });
}

void cRunApp::Run(const rt::Context& ctx) const {
  std::lock_guard lock(PassMutex());
  ChangePending().Set(false);
  mlog::Printf("build: %s", File);
  const std::string output = yfile::Join(Path, yfile::Name(File)) + std::string(platform::kExeExtension);
  if (yfile::Exists(output)) {
    if (rt::error err = yfile::Rename(output, output + "~")) mlog::Print(err->Error());
  }
  rt::Strings argv = {"go", "build", "-o", output};
  argv.Append(SplitWords(Options));
  argv.Append(File);
  mlog::Print(CommandLine(argv));
  auto [text, err] = ExecCapture(ctx, argv);
  if (err) {
    mlog::Printf("build error: \n%s%s", text, err->Error());
    return;
  }
  yproc::ProcessPtr& program = RunningProgram();
  if (program) {
    if (rt::error kill_err = program->Kill()) mlog::Debugf("kill process error: %s", kill_err->Error());
  }
  mlog::Printf("%s %s", output, Args);
  program = yproc::NewProcess(output, SplitWords(Args));
  auto [pid, start_err] = program->Start(ctx);
  if (start_err) {
    mlog::Printf("build running error: %s", start_err->Error());
  } else {
    mlog::Printf("build running pid: %d", pid);
  }
}

rt::Result<rt::Ptr<cRunOutput>> cRun::Index(const rt::Context& ctx, cRunInput in) {
  if (yproc::SearchBinary("go").empty()) {
    mlog::Fatal("command \"go\" not found in your environment, please install golang first to proceed this command");
  }
  const cRunApp app{.File = in.File, .Path = in.Path, .Options = in.Extra, .Args = in.Args};
  // Subscribed before anything starts, so no interruption is missed.
  platform::SignalReceiver signals = platform::Notify({platform::Signal::Interrupt, platform::Signal::Terminate});
  const yfsnotify::AddResult watch = yfsnotify::Add(
      yfile::RealPath("."), [ctx, app](const yfsnotify::EventPtr& event) { OnChange(ctx, app, event); });
  if (watch.err) mlog::Fatal(watch.err->Error());
  rt::Go([ctx, app] { app.Run(ctx); });
  std::optional<platform::Signal> received;
  while (!(received = signals.Receive())) {
  }
  StopProgram();
  platform::Exit(*received == platform::Signal::Interrupt ? 130 : 143);
}

}  // namespace cmd
