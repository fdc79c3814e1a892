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
//
// Generated code builds against the stub of the framework's Go module
// (StubFolder): wired in by a replace (UseStub), served from a module proxy
// written as files (ServeStub, WriteProxyModule), or copied into GOPATH for
// GOPATH-mode builds (UseGopath).
//
//   box.Write("go.mod", "module demo\n\ngo 1.19\n");
//   box.UseStub();
//   EXPECT_EQ(box.Shell("go build ./... && go vet ./...").status, 0);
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
  // Extra environment entries "NAME=value"; an entry replaces the default
  // of its name, and a later entry of a name an earlier one.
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

  // Appends to the go.mod at rel (below the working folder) a requirement
  // of the stub module at kStubVersion and its replace by StubFolder().
  void UseStub(std::string_view go_mod = "go.mod") const;
  // Writes the stub at each version into the module proxy folder
  // <root>/proxy and points the runs at it (GOPROXY=file://<root>/proxy,
  // GOSUMDB=off); returns the proxy folder.
  std::string ServeStub(const std::vector<std::string>& versions);
  // Prepares GOPATH-mode runs: copies the stub to
  // <root>/gopath/src/github.com/yondo/yx/v2, sets GO111MODULE=off, clears
  // GOFLAGS and makes GOPATH <root>/gopath followed by kDebianGoPath, whose
  // protobuf and gRPC sources Debian's packages install; returns
  // <root>/gopath/src, below which the test puts its project (and dir).
  std::string UseGopath();

 private:
  std::string root_;
};

// The folder of the Go tool chain's go program.
std::string GoFolder();

// The stub of the framework's Go module, written by the project: the
// packages and calls that generated code uses, one package per folder.
inline constexpr const char* kStubModule = "github.com/yondo/yx/v2";
// The version UseStub requires.
inline constexpr const char* kStubVersion = "v2.5.0";
// The stub's source folder; it holds the stub's go.mod.
const std::string& StubFolder();

// The GOPATH tree of Debian's Go source packages.
inline constexpr const char* kDebianGoPath = "/usr/share/gocode";

// Writes module at version into the module proxy folder proxy, in the form
// GOPROXY=file://<proxy> reads: <module>/@v/list gains the version, and
// <version>.info, <version>.mod (the go.mod of source) and <version>.zip
// (every file below source) are written. Upper-case letters of the module
// path and version are escaped as the proxy protocol asks ("!" and the
// lower-case letter). Throws std::runtime_error naming what failed.
void WriteProxyModule(const std::string& proxy, std::string_view module, std::string_view version,
                      const std::string& source);

}  // namespace yxtest
