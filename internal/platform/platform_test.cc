/*
 * Exercises the POSIX side of the platform functions against the real system: shell quoting,
 * descriptors, signals, folders and error texts. Spawn starts a child and leaves the waiting to
 * its caller; RunShell builds on it, draining the child's output before collecting its status.
 * Tests that change the environment do so through a scoped object that puts the old value back,
 * and the SIGPIPE test runs in a child process because it changes a process-wide setting.
 */
#include "internal/platform/platform.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "internal/rt/env.h"
#include "internal/rt/format.h"
#include "internal/testutil/testutil.h"

extern char** environ;

namespace {

struct Finished {
  int status;  // the exit code, or 128 plus the signal that ended the child
  std::string output;
};

// Follows the shell's convention: a child ended by SIGKILL, signal 9, gives 137.
int StatusOf(int wait_status) {
  return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
}

// Returns the child's pid, which the caller must wait for, or -1 after recording a test failure. A
// negative stdout_fd leaves the child's standard output as it is.
pid_t Spawn(const rt::Strings& argv, int stdout_fd = -1) {
  std::vector<char*> args;
  // posix_spawn takes pointers to non-const char; these point into argv, which outlives the call.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The duplicate made by dup2 does not carry close-on-exec, so standard output survives the exec
  // although the pipe's own descriptors do not.
  if (stdout_fd >= 0) posix_spawn_file_actions_adddup2(&actions, stdout_fd, STDOUT_FILENO);
  // Signals ignored by whoever started the tests are not ignored by the child.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t all;
  sigfillset(&all);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  // posix_spawn returns the error number itself instead of setting errno.
  const int err = posix_spawn(&pid, args[0], &actions, &attr, args.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  EXPECT_EQ(err, 0) << argv[0];
  return err == 0 ? pid : -1;
}

// Runs the command text through the system shell and collects its standard output.
Finished RunShell(std::string_view text) {
  int fds[2];
  EXPECT_EQ(pipe2(fds, O_CLOEXEC), 0);
  const pid_t pid = Spawn(platform::ShellCommand(text), fds[1]);
  // The parent's copy of the write end must go before the loop below, or read would never see the
  // end of the output.
  close(fds[1]);
  Finished run{-1, ""};
  char buf[4096];
  // Reading to the end comes before waitpid: a child that fills the pipe blocks until someone
  // reads, so waiting first could hang.
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) run.output.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  int wait_status = 0;
  // If the spawn or the wait fails, status stays -1, which no exit code or signal produces.
  if (pid > 0 && waitpid(pid, &wait_status, 0) == pid) run.status = StatusOf(wait_status);
  return run;
}

// Sets or (with nothing) removes an environment variable for one test.
class ScopedEnv {
 public:
  // old_ is initialized from name_, so name_ has to stay declared before it.
  ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)), old_(rt::LookupEnv(name_)) {
    Set(value);
  }
  // A variable that was not set before is removed again, not left empty.
  ~ScopedEnv() { Set(old_); }

 private:
  void Set(const std::optional<std::string>& value) {
    if (value) {
      rt::Setenv(name_, *value);
    } else {
      rt::Unsetenv(name_);
    }
  }
  std::string name_;
  std::optional<std::string> old_;
};

TEST(Shell, QuotedArgumentsReachTheProgramUnchanged) {
  const std::string cases[] = {"",     "plain", "a b",    "it's", "'",  "''", "$HOME", "`id`", "$(id)",
                               "a\"b", "\\",    "*",      "?",    ";",  "&&", "~",     "-n",   "new\nline",
                               "\t",   "é",     "a'b'c'"};
  for (const std::string& arg : cases) {
    // printf %s adds no newline, so the output can be compared with the argument byte for byte,
    // including the empty one and the one with a line break.
    const Finished run = RunShell("printf %s " + platform::QuoteShellArg(arg));
    EXPECT_EQ(run.status, 0) << arg;
    EXPECT_EQ(run.output, arg);
  }
}

TEST(Shell, QuotesOnlyWhatNeedsIt) {
  struct Case {
    std::string_view text, want;
  };
  // The quote in it's closes the quoted part, adds an escaped quote and opens a new quoted part.
  const Case cases[] = {
      {"go", "go"},         {"-o", "-o"},     {"a/b.go", "a/b.go"}, {"k=v,w:x@y%z+", "k=v,w:x@y%z+"},
      {"", "''"},           {"a b", "'a b'"}, {"it's", R"('it'\''s')"}, {"~", "'~'"},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::QuoteShellArg(c.text), c.want) << c.text;
}

TEST(Descriptors, AreNotInheritedByChildProcesses) {
  const int fd = platform::OpenDescriptor("/dev/null", O_RDONLY, 0);
  ASSERT_GE(fd, 0);
  EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
  const int inherited = dup(fd);  // the control: dup clears close-on-exec
  ASSERT_GE(inherited, 0);
  // The shell looks for the number among its own open descriptors, so status 0 means that it
  // inherited the descriptor.
  const auto child_has = [](int n) { return RunShell(rt::Sprintf("test -e /proc/self/fd/%d", n)).status == 0; };
  EXPECT_FALSE(child_has(fd));
  EXPECT_TRUE(child_has(inherited));
  close(inherited);
  close(fd);
}

TEST(Descriptors, OpenFailureLeavesErrno) {
  // Cleared so that the ENOENT checked below must come from this call.
  errno = 0;
  EXPECT_EQ(platform::OpenDescriptor("/nonexistent/file", O_RDONLY, 0), -1);
  EXPECT_EQ(errno, ENOENT);
}

TEST(PrepareProcess, Child) {
  if (!testutil::InChild("PrepareProcess.Child")) GTEST_SKIP() << "runs as a child of PrepareProcess.WritesToAClosedPipeFail";
  platform::PrepareProcess();
  // A second call must be harmless, since several packages may each make one.
  platform::PrepareProcess();
  int fds[2];
  ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
  // With its only read end closed, the write below raises SIGPIPE, which would end the process by
  // default.
  close(fds[0]);
  const ssize_t n = write(fds[1], "x", 1);
  printf("write=%zd errno=%s\n", n, errno == EPIPE ? "EPIPE" : "other");
}

TEST(PrepareProcess, WritesToAClosedPipeFail) {
  const testutil::ChildRun run = testutil::RunThisTestInChild("PrepareProcess.Child", {});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("write=-1 errno=EPIPE"), std::string::npos) << run.output;
}

TEST(Kill, SendsTheSignal) {
  struct Case {
    platform::Signal sig;
    int number;
  };
  const Case cases[] = {{platform::Signal::Terminate, SIGTERM},
                        {platform::Signal::Kill, SIGKILL},
                        {platform::Signal::Interrupt, SIGINT},
                        {platform::Signal::Hangup, SIGHUP}};
  for (const Case& c : cases) {
    // The sleep only has to outlast the signal; it ends early in each case.
    const pid_t pid = Spawn({"/bin/sleep", "30"});
    ASSERT_GT(pid, 0);
    EXPECT_EQ(platform::Kill(pid, c.sig), nullptr);
    int wait_status = 0;
    ASSERT_EQ(waitpid(pid, &wait_status, 0), pid);
    EXPECT_EQ(StatusOf(wait_status), 128 + c.number);
  }
}

TEST(Kill, AFinishedProcessIsAnError) {
  const pid_t pid = Spawn({"/bin/true"});
  int wait_status = 0;
  // Reaping the child comes first, because a finished child that has not been waited for still
  // accepts signals and Kill would succeed.
  ASSERT_EQ(waitpid(pid, &wait_status, 0), pid);
  const rt::error err = platform::Kill(pid, platform::Signal::Terminate);
  ASSERT_NE(err, nullptr);
  EXPECT_EQ(err->Error(), "no such process");
}

TEST(Folders, HomeFromTheEnvironmentElseTheAccount) {
  const passwd* account = getpwuid(getuid());
  ASSERT_NE(account, nullptr);
  // Copied because getpwuid returns static storage that a later lookup may overwrite.
  const std::string account_home = account->pw_dir;
  struct Case {
    std::optional<std::string> home;
    std::string want;
  };
  // An empty HOME counts the same as an unset one, and both fall back to the account record.
  const Case cases[] = {{"/custom/home", "/custom/home"}, {"", account_home}, {std::nullopt, account_home}};
  for (const Case& c : cases) {
    ScopedEnv env("HOME", c.home);
    EXPECT_EQ(platform::HomeFolder(), c.want) << c.home.value_or("(unset)");
  }
}

TEST(Folders, TempFromTheEnvironmentElseTmp) {
  struct Case {
    std::optional<std::string> tmpdir;
    std::string want;
  };
  const Case cases[] = {{"/var/scratch", "/var/scratch"}, {"", "/tmp"}, {std::nullopt, "/tmp"}};
  for (const Case& c : cases) {
    ScopedEnv env("TMPDIR", c.tmpdir);
    EXPECT_EQ(platform::TempFolder(), c.want) << c.tmpdir.value_or("(unset)");
  }
}

TEST(Errors, TextsAndGoTypes) {
  // EXDEV is the error of a rename across file systems, a natural cause for an error that names
  // two paths.
  const rt::error link = std::make_shared<platform::LinkError>("rename", "/a", "/b",
                                                               std::make_shared<platform::Errno>(EXDEV));
  struct Case {
    rt::error err;
    std::string text, type;
  };
  const Case cases[] = {
      {platform::PathErrno("open", "/x/y", ENOENT), "open /x/y: no such file or directory", "*fs.PathError"},
      {platform::PathErrno("mkdir", "/x", EACCES), "mkdir /x: permission denied", "*fs.PathError"},
      {link, "rename /a /b: invalid cross-device link", "*os.LinkError"},
      {std::make_shared<platform::Errno>(EEXIST), "file exists", "syscall.Errno"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rt::Sprintf("%v", c.err), c.text);
    // %T must give the Go type name, not the C++ class name.
    EXPECT_EQ(rt::Sprintf("%T", c.err), c.type);
  }
}

}  // namespace
