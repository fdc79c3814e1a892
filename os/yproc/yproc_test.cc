/*
 * Exercises child processes end to end: shell commands, starting, signalling, trace propagation,
 * the process manager, command splitting and program lookup, mostly with real children such as
 * /bin/sh and /bin/sleep. To see what a child receives, a test starts this same binary again with
 * a filter for Helper.Print, which prints its arguments, environment and folder as prefixed lines.
 * The parent captures that output in a shared string and picks values out by prefix. Environment
 * variables and the working folder belong to the whole process, so tests that change them put them
 * back for the tests that follow.
 */
#include "os/yproc/yproc.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "errors/yerror/yerror.h"
#include "internal/rt/env.h"
#include "internal/rt/format.h"
#include "internal/rt/panic.h"
#include "internal/testutil/testutil.h"
#include "net/ytrace/ytrace.h"
#include "os/yproc/shell_words.h"

namespace {

namespace fs = std::filesystem;

// Sets an environment variable for one test and puts the old state back.
class ScopedEnv {
 public:
  // name_ is declared before old_, so it is already set when old_ looks the variable up through
  // it. The old value is saved before Put overwrites it.
  ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)), old_(rt::LookupEnv(name_)) {
    Put(value);
  }
  ~ScopedEnv() { Put(old_); }

 private:
  // No value means unset, which is not the same as empty: nullopt removes the variable, while ""
  // leaves it present with nothing in it.
  void Put(const std::optional<std::string>& v) {
    if (v) {
      rt::Setenv(name_, *v);
    } else {
      rt::Unsetenv(name_);
    }
  }
  std::string name_;
  std::optional<std::string> old_;
};

// The link names the running binary whatever argv[0] and the working folder are, so the helper can
// also be started with another Dir.
std::string SelfPath() { return fs::read_symlink("/proc/self/exe"); }

// The lines of out that start with prefix, without it.
std::vector<std::string> Lines(const std::string& out, std::string_view prefix) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < out.size()) {
    std::size_t end = out.find('\n', start);
    // A last line without a newline still counts. After a final newline start equals the size and
    // the loop ends, so no empty line is added: "arg=a\ndir=/\n" with the prefix "arg=" gives
    // {"a"}.
    if (end == std::string::npos) end = out.size();
    std::string_view line(out.data() + start, end - start);
    // An empty rest is kept, which is how an empty argument stays visible. The progress lines
    // gtest prints into the same output lack the prefix and drop out here.
    if (line.starts_with(prefix)) lines.emplace_back(line.substr(prefix.size()));
    start = end + 1;
  }
  return lines;
}

// Runs this binary in its helper mode, which prints its arguments, its
// environment and its working folder, and returns what it printed.
std::string RunHelper(yproc::ProcessPtr p) {
  // The stream and this function share the string, so the child's output can be read from it once
  // Run has returned.
  auto out = std::make_shared<std::string>();
  p->Stdout = yproc::Stream::Buffer(out);
  rt::error err = p->Run(rt::Background());
  EXPECT_EQ(err, nullptr) << (err ? err->Error() : "") << *out;
  return *out;
}

// The filter has to stay the first argument, because Helper.Print skips exactly the program and
// one argument before it prints.
yproc::ProcessPtr NewHelper(const rt::Strings& args, const rt::Strings& env = {}) {
  rt::Strings all{"--gtest_filter=Helper.Print"};
  all.Append(args);
  rt::Strings extra{"YX_TEST_CHILD=Helper.Print"};
  extra.Append(env);
  return yproc::NewProcess(SelfPath(), all, extra);
}

TEST(Helper, Print) {
  if (!testutil::InChild("Helper.Print")) GTEST_SKIP() << "runs as a child of the process tests";
  const rt::Strings& args = rt::ProcessArgs();
  // Index 0 is the program and index 1 the filter from NewHelper. For the further arguments "a b"
  // and "" the lines are "arg=a b" and "arg=".
  for (std::size_t i = 2; i < args.Len(); ++i) std::printf("arg=%s\n", args[i].c_str());
  for (const std::string& e : rt::Environ()) std::printf("env=%s\n", e.c_str());
  std::printf("dir=%s\n", fs::current_path().c_str());
}

// A quote groups words only where it opens a word, and is then stripped. In --format='%cd %H' it
// comes later, so the blank splits the text and both quotes stay. An escaped quote does not end
// the run, and its backslash is kept in the word.
TEST(ParseCommand, SplitsWordsAndQuotedRuns) {
  const struct {
    std::string_view command;
    std::vector<std::string> words;
  } cases[] = {
      {"go build -ldflags '-X a=b' main.go", {"go", "build", "-ldflags", "-X a=b", "main.go"}},
      {"echo 'a b'", {"echo", "a b"}},
      {"echo \"a b\"", {"echo", "a b"}},
      {"echo 'abc'", {"echo"}},
      {"git log --format='%cd %H'", {"git", "log", "--format='%cd", "%H'"}},
      {"a  b", {"a", "b"}},
      {"say 'it\\' is' done", {"say", "it\\' is", "done"}},
      {"", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(yproc::ParseCommand(c.command).ToVector(), c.words) << c.command;
  }
}

TEST(NewProcess, DropsTheProgramPathOnlyWhenExactlyRepeated) {
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> want;
  } cases[] = {
      {{"/bin/echo", "-v"}, {"/bin/echo", "-v"}},
      {{"/BIN/ECHO", "-v"}, {"/bin/echo", "/BIN/ECHO", "-v"}},
      {{"-v"}, {"/bin/echo", "-v"}},
      {{}, {"/bin/echo"}},
  };
  // The path goes in front of the arguments unless the first one equals it byte for byte:
  // "/bin/echo", "-v" stays two entries, while "/BIN/ECHO", "-v" becomes three. PPid is this
  // process from the beginning, and Pid is 0 until a start.
  for (const auto& c : cases) {
    auto p = yproc::NewProcess("/bin/echo", rt::Strings(c.args));
    EXPECT_EQ(p->Args.ToVector(), c.want);
    EXPECT_EQ(p->Path, "/bin/echo");
    EXPECT_EQ(p->PPid, static_cast<std::int64_t>(getpid()));
    EXPECT_EQ(p->Pid(), 0);
  }
  // The bare name is kept as given, so the text does not depend on where, or whether, protoc is
  // installed.
  EXPECT_EQ(yproc::NewProcess("protoc", {"--go_out=.", "a.proto"})->String(), "protoc --go_out=. a.proto");
}

// Output written before a failure is returned along with the error, as "hello" is with status 2.
// In the kill case $$ is the shell's own pid, so the shell dies by the signal and the error names
// that instead of an exit status. 127 is the shell's status for a command it cannot find.
TEST(ShellExec, ReturnsOutputInOrderAndTheExitStatus) {
  const struct {
    std::string_view command;
    std::string output;
    std::string error;
  } cases[] = {
      {"true", "", "<nil>"},
      {"printf hello; exit 2", "hello", "exit status 2"},
      {"echo out; echo err >&2; echo out2", "out\nerr\nout2\n", "<nil>"},
      {"cd /tmp && pwd", "/tmp\n", "<nil>"},
      {"kill -TERM $$", "", "signal: terminated"},
      {"no-such-command-here 2>/dev/null", "", "exit status 127"},
  };
  for (const auto& c : cases) {
    auto [out, err] = yproc::ShellExec(rt::Background(), c.command);
    EXPECT_EQ(out, c.output) << c.command;
    EXPECT_EQ(testutil::ErrorText(err), c.error) << c.command;
  }
}

TEST(ShellExec, AddsTheGivenEntriesAndTakesTheWholeTextAsOneCommand) {
  // The variables are expanded by the shell from the given entries. printf repeats its format for
  // each argument, so "a b" and the empty value print as "a b|" and "|".
  auto [out, err] = yproc::ShellExec(rt::Background(), "printf '%s|' \"$YX_A\" \"$YX_B\"", {"YX_A=a b", "YX_B="});
  EXPECT_EQ(err, nullptr);
  EXPECT_EQ(out, "a b||");
}

TEST(ShellRun, ReportsTheOutcome) {
  EXPECT_EQ(yproc::ShellRun(rt::Background(), "exit 0"), nullptr);
  EXPECT_EQ(testutil::ErrorText(yproc::ShellRun(rt::Background(), "exit 3")), "exit status 3");
  try {
    yproc::MustShellRun(rt::Background(), "exit 4");
    ADD_FAILURE() << "no panic";
  } catch (const rt::Panic& p) {
    // The panic value is searched for the status and not compared whole, so its surrounding words
    // may change.
    EXPECT_NE(rt::Sprint(p.value()).find("exit status 4"), std::string::npos);
  }
}

TEST(Start, FailsForAMissingProgramAndAnEmptyPath) {
  // The failed exec must come back as Start's own error with pid 0, not later as an exit status of
  // a child.
  auto [pid, err] = yproc::NewProcess("/no/such/program")->Start(rt::Background());
  EXPECT_EQ(pid, 0);
  EXPECT_EQ(testutil::ErrorText(err), "fork/exec /no/such/program: no such file or directory");
  auto p = yproc::NewProcess("");
  EXPECT_EQ(testutil::ErrorText(p->Run(rt::Background())), "exec: no command");
}

// The second Start hands back the first child's pid without an error. Equal pids alone would not
// show that no second shell ran; the single "once" in the output does.
TEST(Start, TwiceStartsOneChild) {
  auto out = std::make_shared<std::string>();
  auto p = yproc::NewProcess("/bin/sh", {"-c", "echo once"});
  p->Stdout = yproc::Stream::Buffer(out);
  auto [first, err1] = p->Start(rt::Background());
  auto [second, err2] = p->Start(rt::Background());
  EXPECT_EQ(err1, nullptr);
  EXPECT_EQ(err2, nullptr);
  EXPECT_GT(first, 0);
  EXPECT_EQ(first, second);
  EXPECT_EQ(p->Wait(), nullptr);
  EXPECT_EQ(*out, "once\n");
}

TEST(Process, ChildSeesArgumentsEnvironmentAndFolder) {
  ScopedEnv inherited("YX_TEST_INHERITED", "parent");
  ScopedEnv ppid("YPROC_PPID", "12345");
  // The child reports its folder as the system resolves it, so the comparison at the end needs a
  // temporary folder named without symbolic links or a trailing slash.
  const std::string dir = fs::temp_directory_path();
  // With a shell in between, "a b" would be split, "" dropped and "$HOME;x" expanded and cut at
  // the semicolon.
  auto p = NewHelper({"a b", "", "$HOME;x"}, {"YX_TEST_INHERITED=extra", "YX_TEST_EXTRA=1"});
  p->Dir = dir;
  const std::string out = RunHelper(p);
  EXPECT_EQ(Lines(out, "arg="), (std::vector<std::string>{"a b", "", "$HOME;x"}));
  const std::vector<std::string> env = Lines(out, "env=");
  // Entries are counted because a lookup by name would hide duplicates. The given entry must
  // replace the inherited one, and YPROC_PPID must be rewritten to this pid instead of being added
  // behind 12345.
  auto count = [&env](const std::string& entry) { return std::count(env.begin(), env.end(), entry); };
  EXPECT_EQ(count("YX_TEST_INHERITED=extra"), 1);
  EXPECT_EQ(count("YX_TEST_INHERITED=parent"), 0);
  EXPECT_EQ(count("YX_TEST_EXTRA=1"), 1);
  EXPECT_EQ(count("YPROC_PPID=" + std::to_string(getpid())), 1);
  EXPECT_EQ(count("YPROC_PPID=12345"), 0);
  EXPECT_EQ(Lines(out, "dir="), std::vector<std::string>{dir});
}

// Keeps the spans that end.
class Recorder final : public ytrace::SpanProcessor {
 public:
  void OnStart(const rt::Context&, const ytrace::Span&) override {}
  // Spans are kept in the order they end, which the trace test relies on when it picks one by
  // index.
  void OnEnd(const ytrace::Span& span) override { ended.push_back(span); }
  rt::error ForceFlush(const rt::Context&) override { return nullptr; }
  rt::error Shutdown(const rt::Context&) override { return nullptr; }
  std::vector<ytrace::Span> ended;
};

// With no entry or several, the result is a text such as "(2 entries)", which fails the length
// check of 55 and shows the count in the message.
std::string TraceParentSeen(const std::string& helper_output) {
  const std::vector<std::string> seen = Lines(helper_output, "env=traceparent=");
  return seen.size() == 1 ? seen[0] : "(" + std::to_string(seen.size()) + " entries)";
}

TEST(Process, ChildContinuesTheCallersTraceInALaunchSpan) {
  // An inherited traceparent would win over the caller's span, as the next test shows, so it has
  // to be gone here.
  ScopedEnv no_parent("traceparent", std::nullopt);
  auto recorder = std::make_shared<Recorder>();
  ytrace::GetTracerProvider()->RegisterSpanProcessor(recorder);
  auto [ctx, span] = ytrace::NewSpan(rt::Background(), "caller");
  const std::string out = RunHelper(NewHelper({}));
  // The init-capture gives the lambda a plain reference to ctx; C++17 does not let a structured
  // binding be captured directly.
  const std::string seen = [&, &ctx = ctx] {
    auto p = NewHelper({});
    auto buffer = std::make_shared<std::string>();
    p->Stdout = yproc::Stream::Buffer(buffer);
    EXPECT_EQ(p->Run(ctx), nullptr);
    return TraceParentSeen(*buffer);
  }();
  // The recorder comes off before the first ASSERT can leave the test, so spans of later tests do
  // not reach it.
  ytrace::GetTracerProvider()->UnregisterSpanProcessor(recorder);

  const std::string trace_id = ytrace::GetTraceID(ctx);
  // A traceparent is version, trace id, span id and flags joined by dashes: 2 + 1 + 32 + 1 + 16 +
  // 1 + 2 = 55 characters. The trace id starts at 3, the span id at 36 and the dash before the
  // flags at 52. The test stops here on another length, as substr throws when it starts past the
  // end.
  ASSERT_EQ(seen.size(), 55u) << seen;
  EXPECT_EQ(seen.substr(0, 3), "00-");
  EXPECT_EQ(seen.substr(3, 32), trace_id);
  EXPECT_EQ(seen.substr(52), "-01");
  // Without a trace of its own the child still gets one: the launch span's.
  EXPECT_EQ(TraceParentSeen(out).size(), 55u);

  // The run without a trace ended its launch span first, at index 0, and the run under ctx is
  // index 1. The caller's span is still open and must not be among them.
  ASSERT_EQ(recorder->ended.size(), 2u);
  const ytrace::Span& launch = recorder->ended[1];
  EXPECT_EQ(launch.Parent().span_id, span.SpanContext().span_id);
  // The child's parent is the launch span.
  std::string launch_id;
  // Two hex digits a byte, with a leading zero where needed, turn the 8-byte id into the 16
  // characters compared below.
  for (std::uint8_t b : launch.SpanContext().span_id) launch_id += rt::Sprintf("%02x", b);
  EXPECT_EQ(seen.substr(36, 16), launch_id);
  std::string command_line;
  // The arguments are read in this process, so the expected span name is the test binary's own
  // command line and not the child's.
  for (const std::string& arg : rt::ProcessArgs()) command_line += (command_line.empty() ? "" : " ") + arg;
  EXPECT_EQ(launch.Name(), command_line);
  EXPECT_EQ(launch.Kind(), ytrace::SpanKind::Internal);
  EXPECT_EQ(launch.Attributes(), ytrace::CommonLabels());
  EXPECT_EQ(launch.Scope().second, "v2.5.0");
  span.End();
}

TEST(Process, InheritedTraceEntriesWinOverTheCallersSpan) {
  ScopedEnv parent("traceparent", "00-0102030405060708090a0b0c0d0e0f10-1112131415161718-01");
  ScopedEnv state("tracestate", "vendor=x");
  auto [ctx, span] = ytrace::NewSpan(rt::Background(), "caller");
  auto p = NewHelper({});
  auto buffer = std::make_shared<std::string>();
  p->Stdout = yproc::Stream::Buffer(buffer);
  ASSERT_EQ(p->Run(ctx), nullptr);
  const std::string seen = TraceParentSeen(*buffer);
  // The first 36 characters are the version and the inherited trace id with their dashes. The span
  // id after them must be a new one, since the launch span takes the place of the inherited
  // parent.
  EXPECT_EQ(seen.substr(0, 36), "00-0102030405060708090a0b0c0d0e0f10-") << seen;
  EXPECT_NE(seen.substr(36, 16), "1112131415161718");
  EXPECT_EQ(Lines(*buffer, "env=tracestate="), std::vector<std::string>{"vendor=x"});
  span.End();
}

TEST(Process, FeedsInputFromMemory) {
  auto p = yproc::NewProcess("/bin/cat");
  // A Linux pipe holds 65536 bytes by default, so this much data does not fit into one at once and
  // a transfer that stops after the first filling would show.
  auto in = std::make_shared<std::string>(100000, 'x');
  auto out = std::make_shared<std::string>();
  p->Stdin = yproc::Stream::Buffer(in);
  p->Stdout = yproc::Stream::Buffer(out);
  EXPECT_EQ(p->Run(rt::Background()), nullptr);
  EXPECT_EQ(*out, *in);
}

TEST(Process, SignalAndKill) {
  auto p = yproc::NewProcess("/bin/sleep", {"30"});
  ASSERT_EQ(p->Start(rt::Background()).err, nullptr);
  EXPECT_EQ(p->Signal(platform::Signal::Terminate), nullptr);
  EXPECT_EQ(testutil::ErrorText(p->Wait()), "signal: terminated");

  auto q = yproc::NewProcess("/bin/sleep", {"30"});
  ASSERT_EQ(q->Start(rt::Background()).err, nullptr);
  EXPECT_EQ(q->Kill(), nullptr);
  EXPECT_EQ(testutil::ErrorText(q->Wait()), "signal: killed");
  // Wait has already collected the child, so the system may give its number to another process.
  // Kill must therefore refuse instead of signalling that number, while Pid still returns it for
  // the message.
  EXPECT_EQ(testutil::ErrorText(q->Kill()),
            "kill process failed for pid \"" + std::to_string(q->Pid()) + "\": os: process already finished");
}

TEST(Manager, RegistersStartedProcessesAndKillRemovesThem) {
  auto m = yproc::Manager::New();
  auto sleeper = m->NewProcess("/bin/sleep", {"30"}, {});
  auto ended = m->NewProcess("/bin/true", {}, {});
  // Creating a process does not register it; the entry appears when it is started, through Start
  // or Run.
  EXPECT_EQ(m->Size(), 0);
  auto [pid, err] = sleeper->Start(rt::Background());
  ASSERT_EQ(err, nullptr);
  ASSERT_EQ(ended->Run(rt::Background()), nullptr);
  EXPECT_EQ(m->Size(), 2);
  EXPECT_EQ(m->GetProcess(pid), sleeper);

  // A child that has ended cannot be killed, and its entry stays.
  EXPECT_NE(ended->Kill(), nullptr);
  EXPECT_EQ(m->Size(), 2);
  EXPECT_EQ(sleeper->Kill(), nullptr);
  // Kill has taken the sleeper out, so the ended child is the one left for SignalAll to fail on.
  EXPECT_EQ(m->Pids(), std::vector<rt::Int>{ended->Pid()});

  const rt::error err2 = m->SignalAll(platform::Signal::Terminate);
  EXPECT_EQ(testutil::ErrorText(err2), "send signal to process failed for pid \"" + std::to_string(ended->Pid()) +
                                 "\" with signal \"terminated\": os: process already finished");
  // Unlike Kill, removing an entry does not need a live process.
  m->RemoveProcess(ended->Pid());
  EXPECT_EQ(m->Size(), 0);
}

TEST(Manager, AddsOnlyRunningProcesses) {
  auto m = yproc::Manager::New();
  // This process is certain to be running. Adding its pid twice leaves one entry.
  m->AddProcess(getpid());
  m->AddProcess(getpid());
  EXPECT_EQ(m->Size(), 1);
  EXPECT_EQ(m->GetProcess(getpid())->Path, "");
  // This is 2147483632, far above 4194304, the highest limit Linux allows for pids, so no such
  // process can exist.
  m->AddProcess(0x7ffffff0);
  EXPECT_EQ(m->Size(), 1);
  m->Clear();
  EXPECT_EQ(m->Size(), 0);
}

TEST(SearchBinary, LooksOnlyInThePathForABareName) {
  const fs::path root = fs::temp_directory_path() / ("yproc_search_" + std::to_string(getpid()));
  fs::create_directories(root / "bin");
  fs::create_directories(root / "project");
  auto make = [](const fs::path& p, bool executable) {
    std::ofstream(p) << "#!/bin/sh\n";
    fs::permissions(p, executable ? fs::perms::owner_all : fs::perms::owner_read);
  };
  make(root / "bin" / "tool", true);
  // This one lies in the searched folder but lacks the execute bit, so the lookup must pass over
  // it.
  make(root / "bin" / "plain", false);
  make(root / "project" / "tool", true);
  make(root / "project" / "planted", true);
  const fs::path old_dir = fs::current_path();
  // From here "planted" lies in the working folder, so a lookup of the bare name would find it if
  // that folder were searched.
  fs::current_path(root / "project");
  {
    // The blanks around the items must be trimmed, and the missing folder in front must not end
    // the search.
    ScopedEnv path("PATH", " /no/such : " + (root / "bin").string() + " ");
    EXPECT_EQ(yproc::SearchBinary("tool"), (root / "bin" / "tool").string());
    EXPECT_EQ(yproc::SearchBinary("planted"), "");
    EXPECT_EQ(yproc::SearchBinary("plain"), "");
    EXPECT_EQ(yproc::SearchBinary("./planted"), "./planted");
    EXPECT_EQ(yproc::SearchBinary("./missing"), "");
  }
  {
    // Without PATH, the lookup falls back to the variable spelled Path.
    ScopedEnv path("PATH", std::nullopt);
    ScopedEnv other("Path", (root / "bin").string());
    EXPECT_EQ(yproc::SearchBinaryPath("tool"), (root / "bin" / "tool").string());
  }
  // The working folder is left before it is deleted, and later tests start from the old one.
  fs::current_path(old_dir);
  fs::remove_all(root);
}

// The value is compared as text: unset, empty and exactly "0" mean no child, while "00" already
// counts as one.
TEST(IsChild, ReadsYprocPpid) {
  const struct {
    std::optional<std::string> value;
    bool child;
  } cases[] = {{std::nullopt, false}, {"", false}, {"0", false}, {"00", true}, {"123", true}};
  for (const auto& c : cases) {
    ScopedEnv ppid("YPROC_PPID", c.value);
    EXPECT_EQ(yproc::IsChild(), c.child) << c.value.value_or("(unset)");
  }
}

}  // namespace
