// Runs the built yx as a child process in a sandbox of its own: a fresh
// temporary HOME, working folder, TMPDIR, GOPATH and GOMODCACHE, a PATH of
// the Go tool chain's folder, goimports and the test's own folders only,
// GOPROXY=off, GOFLAGS=-mod=mod and one GOCACHE shared by the test run.
//
//   yxtest::Sandbox box;
//   box.Write("go.mod", "module demo\n");
//   yxtest::Outcome run = box.Yx({"version"});
//   EXPECT_EQ(run.status, 0) << run.err;
//   EXPECT_THAT(run.out, HasSubstr("Yondo Version: cannot find go.mod"));
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace yxtest {

struct Outcome {
  int status = -1;  // the exit code, or 128 plus the signal that ended it
  std::string out;  // standard output
  std::string err;  // standard error
};

// The built yx.
const std::string& Program();

class Sandbox {
 public:
  Sandbox();
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  // The sandbox's folders.
  const std::string& Root() const { return root_; }
  std::string Home() const { return root_ + "/home"; }
  std::string Work() const { return root_ + "/work"; }
  // A new folder below the sandbox, made with its parents.
  std::string Folder(std::string_view rel) const;
  // Writes the file rel below the working folder (an absolute rel as it is).
  std::string Write(std::string_view rel, std::string_view content) const;
  static std::string Read(const std::string& path);

  // The PATH folders; the test may replace or extend them.
  std::vector<std::string> path;
  // Extra environment entries "NAME=value", applied last.
  std::vector<std::string> env;
  // The working folder of the runs.
  std::string dir;

  // The environment a run gets.
  std::vector<std::string> Environment() const;
  // Runs program with args; stdin reads the given text, or is closed when
  // none is given.
  Outcome Exec(const std::string& program, const std::vector<std::string>& args,
               const std::optional<std::string>& stdin_text = std::nullopt) const;
  // Exec of the built yx.
  Outcome Yx(const std::vector<std::string>& args, const std::optional<std::string>& stdin_text = std::nullopt) const {
    return Exec(Program(), args, stdin_text);
  }
  // Exec of "/bin/sh -c command".
  Outcome Shell(const std::string& command, const std::optional<std::string>& stdin_text = std::nullopt) const {
    return Exec("/bin/sh", {"-c", command}, stdin_text);
  }

 private:
  std::string root_;
};

// The folder of the Go tool chain's go program.
std::string GoFolder();

}  // namespace yxtest
