/*
 * Prepares, launches, signals and ends child processes. NewProcess fills a record, Start turns it
 * into a running child held in child_, and Wait, Signal, Kill and Release work on that child,
 * refusing with an error while child_ is empty. The flags waited, released and adopted on the
 * child decide who collects its exit status: Wait, a background task from Reap, or nobody here.
 * Each launch also runs inside a trace span whose context travels to the child through its
 * environment.
 */
#include <sys/wait.h>
#include <unistd.h>

#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "internal/intlog/intlog.h"
#include "internal/rt/env.h"
#include "internal/rt/task.h"
#include "internal/utils/text.h"
#include "net/ytrace/ytrace.h"
#include "os/ybuild/ybuild.h"
#include "os/yenv/yenv.h"
#include "os/yfile/yfile.h"
#include "os/yproc/child.h"

namespace yproc {
namespace {

bool SameProgram(std::string_view a, std::string_view b) {
#ifdef _WIN32
  return utils::EqualFold(a, b);
#else
  return a == b;
#endif
}

// The entries the child gets: Env, the trace entries and YPROC_PPID, one
// per name, the later ones winning.
std::vector<std::string> ChildEnvironment(const rt::Strings& env, const ytrace::MapCarrier& trace, rt::Int ppid) {
  rt::Strings entries = rt::Strings::Make(0, env.Len() + trace.Len() + 1);
  entries.Append(env);
  for (const auto& [name, value] : trace) entries.Append(name + "=" + value);
  entries.Append(std::string(kEnvKeyPPid) + "=" + std::to_string(static_cast<std::int64_t>(ppid)));
  const rt::Strings filtered = yenv::Filter(entries);
  return filtered.ToVector();
}

// Reaps a child nobody will wait for, on a task of its own.
void Reap(pid_t pid) {
  // The task holds only the pid, so it can outlive the Process record that started it.
  rt::Go([pid] {
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  });
}

// This program's own command line, as the name of its launch spans.
const std::string& CommandLine() {
  // Built once and never freed, so the reference stays valid until the program ends.
  static const std::string* line = [] {
    auto* text = new std::string();
    for (const std::string& arg : rt::ProcessArgs()) *text += (text->empty() ? "" : " ") + arg;
    return text;
  }();
  return *line;
}

// Ends a span when the launch is over, however it went.
struct SpanEnder {
  const ytrace::Span& span;
  ~SpanEnder() { span.End(); }
};

}  // namespace

Process::Process() = default;

Process::~Process() {
  // A waited child is already collected, a released one already has its reaper, and an adopted one
  // was not started by this record.
  if (child_ && !child_->waited && !child_->released && !child_->adopted) Reap(child_->pid);
}

ProcessPtr NewProcess(std::string_view path, const rt::Strings& args, const rt::Strings& env) {
  auto p = rt::New<Process>();
  p->Env = rt::Environ();
  p->Env.Append(env);
  p->PPid = static_cast<std::int64_t>(::getpid());
  p->Path = std::string(path);
  p->Args = rt::Strings{p->Path};
  p->Dir = yfile::Pwd();
  // For path "/bin/sleep", both {"5"} and {"/bin/sleep", "5"} give Args {"/bin/sleep", "5"}.
  if (!args.Empty()) p->Args.Append(SameProgram(args[0], path) ? args.Sub(1) : args);
  return p;
}

rt::Result<rt::Int> Process::Start(const rt::Context& ctx) {
  if (child_) return {child_->pid, nullptr};
  // One span per launch, under the trace this process inherited (the
  // parent's entries replace any span ctx carries) or else under ctx; its
  // context goes to the child in the same entries.
  const ytrace::Tracer tracer = ytrace::GetTracerProvider()->Tracer(
      "github.com/yondo/yx/os/yproc.Process", ybuild::kVersion);
  const std::shared_ptr<ytrace::TextMapPropagator> propagator = ytrace::GetTextMapPropagator();
  const rt::Context parent = propagator->Extract(ctx, yenv::Map());
  const auto [span_ctx, span] = tracer.Start(parent, CommandLine(), {ytrace::SpanKind::Internal, ytrace::CommonLabels()});
  // Declared after span, so it is destroyed first and its reference is still good; it ends the
  // span on the error returns below too.
  const SpanEnder ender{span};
  const ytrace::MapCarrier trace = ytrace::MapCarrier::Make();
  propagator->Inject(span_ctx, trace);

  if (Path.empty()) return {0, rt::NewError("exec: no command")};
  const std::vector<std::string> env = ChildEnvironment(Env, trace, PPid);
  auto [child, err] = Launch({Path, Args, env, Dir, {&Stdin, &Stdout, &Stderr}});
  if (err) return {0, err};
  // Set only on success: after a failed launch child_ stays empty and Start can be called again.
  child_ = std::move(child);
  if (std::shared_ptr<yproc::Manager> m = Manager.lock()) m->Register(child_->pid, ProcessPtr(shared_from_this()));
  return {child_->pid, nullptr};
}

rt::error Process::Run(const rt::Context& ctx) {
  auto [pid, err] = Start(ctx);
  if (err) return err;
  return Wait();
}

rt::error Process::Wait() {
  if (!child_) return yerror::NewCode(ycode::CodeInvalidParameter, "invalid process");
  if (child_->released) return rt::NewError("os: process already released");
  return WaitChild(*child_);
}

rt::Int Process::Pid() const { return child_ ? child_->pid : 0; }

rt::error Process::Signal(platform::Signal sig) {
  if (!child_) return yerror::NewCode(ycode::CodeInvalidParameter, "invalid process");
  if (child_->released) return rt::NewError("os: process already released");
  // Once the child was waited for, its id may belong to an unrelated process, so no signal goes
  // out.
  if (child_->waited) return rt::NewError("os: process already finished");
  return platform::Kill(child_->pid, sig);
}

rt::error Process::Kill() {
  if (rt::error err = Signal(platform::Signal::Kill)) {
    return yerror::Wrapf(err, "kill process failed for pid \"%d\"", Pid());
  }
  if (std::shared_ptr<yproc::Manager> m = Manager.lock()) m->RemoveProcess(Pid());
  // The usual outcome is "signal: killed", an error to Wait but the aim here, so it is logged and
  // not returned.
  const rt::error outcome = Wait();
  intlog::Printf(rt::Background(), "%+v", outcome);
  return nullptr;
}

rt::error Process::Release() {
  if (!child_) return yerror::NewCode(ycode::CodeInvalidParameter, "invalid process");
  // Tested before released is set, so a second Release starts no second reaper.
  if (!child_->waited && !child_->released && !child_->adopted) Reap(child_->pid);
  child_->released = true;
  return nullptr;
}

void Process::AdoptRunning(rt::Int pid) {
  // With child_ set, a later Start returns this pid and launches nothing.
  child_ = rt::New<Child>();
  child_->pid = static_cast<pid_t>(pid);
  child_->adopted = true;
}

std::string Process::String() const {
  std::string out = Path;
  for (std::size_t i = 1; i < Args.Len(); ++i) out += " " + Args[i];
  return out;
}

}  // namespace yproc
