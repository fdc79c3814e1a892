// `yx fix`, run in sandboxes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "cmd/yx/internal/cmd/fix.h"
#include "cmd/yx/internal/yxtest/yxtest.h"

namespace {

using ::testing::HasSubstr;

// The sources come in pairs, the text before a fixer and the text expected after it. Both are
// compared byte for byte, so a fixer that also changed blanks or line ends would fail.
constexpr const char* kTx = "package a\n\nfunc run(tx *ydb.TX) {}\n";
constexpr const char* kTxFixed = "package a\n\nfunc run(tx ydb.TX) {}\n";
constexpr const char* kHook = "package a\n\nvar _ = s.BindHookHandlerByMap(\"/\", map[string]yhttp.HandlerFunc{})\n";
constexpr const char* kHookFixed =
    "package a\n\nvar _ = s.BindHookHandlerByMap(\"/\", map[yhttp.HookName]yhttp.HandlerFunc{})\n";
constexpr const char* kTcp =
    "package a\n\nimport \"github.com/yondo/yx/v2/net/ytcp\"\n\nfunc f(c *ytcp.Conn) { c.SetSendDeadline(t) }\n";
constexpr const char* kTcpFixed =
    "package a\n\nimport \"github.com/yondo/yx/v2/net/ytcp\"\n\nfunc f(c *ytcp.Conn) { c.SetDeadlineSend(t) }\n";
// Calls the same method as kTcp but does not name the framework's TCP package, so it must stay as
// it is at every version.
constexpr const char* kNoTcp = "package a\n\nfunc f(c *net.Conn) { c.SetSendDeadline(t) }\n";

// v2.2 lies below both fixers, v2.4.0 reaches the v2.3 one alone, and v2.5.0 reaches both, the
// second by being equal to its version.
TEST(Fix, EachFixerAppliesFromItsVersionOn) {
  struct Case {
    const char* version;
    const char *tx, *hook, *tcp;
  } cases[] = {
      {"v2.2", kTx, kHook, kTcp},
      {"v2.4.0", kTxFixed, kHook, kTcpFixed},
      {"v2.5.0", kTxFixed, kHookFixed, kTcpFixed},
  };
  for (const Case& c : cases) {
    yxtest::Sandbox box;
    // The Go files lie at three depths to show that the scan descends into subfolders. The ".txt"
    // file holds text that the fixer would change, so it shows that other extensions are left
    // alone.
    const std::string tx = box.Write("a/tx.go", kTx), hook = box.Write("a/b/hook.go", kHook),
                      tcp = box.Write("tcp.go", kTcp), no_tcp = box.Write("notcp.go", kNoTcp),
                      other = box.Write("tx.txt", kTx);
    const yxtest::Outcome run = box.Yx({"fix", "-v", c.version});
    EXPECT_EQ(run.status, 0) << run.err;
    // Without -p the path in the banner is the working folder.
    EXPECT_EQ(run.out, "start auto fixing directory path \"" + box.Work() + "\"...\ndone!\n");
    EXPECT_EQ(yxtest::Sandbox::Read(tx), c.tx) << c.version;
    EXPECT_EQ(yxtest::Sandbox::Read(hook), c.hook) << c.version;
    EXPECT_EQ(yxtest::Sandbox::Read(tcp), c.tcp) << c.version;
    EXPECT_EQ(yxtest::Sandbox::Read(no_tcp), kNoTcp) << c.version;
    EXPECT_EQ(yxtest::Sandbox::Read(other), kTx) << c.version;
  }
}

// A missing go.mod fails the command, while one without the framework ends it successfully before
// the banner. The last case finds v2.2.0 inside a require block despite the trailing comment; that
// is below every fixer, so the run reports "done!" and the source stays unchanged.
TEST(Fix, VersionFromGoMod) {
  struct Case {
    const char* go_mod;  // nullptr: none
    int status;
    const char* out;
    const char* tx;
  } cases[] = {
      {nullptr, 1, "\"<work>/go.mod\" not found in current working directory", kTx},
      {"module demo\n", 0, "no Yondo usage found, exit fixing\n", kTx},
      {"module demo\n\nrequire github.com/yondo/yx/v2 v2.4.1\n", 0, "done!\n", kTxFixed},
      {"module demo\n\nrequire (\n\tgithub.com/yondo/yx/v2 v2.2.0 // indirect\n)\n", 0, "done!\n", kTx},
  };
  for (const Case& c : cases) {
    yxtest::Sandbox box;
    if (c.go_mod != nullptr) box.Write("go.mod", c.go_mod);
    const std::string tx = box.Write("tx.go", kTx);
    const yxtest::Outcome run = box.Yx({"fix"});
    EXPECT_EQ(run.status, c.status) << run.err;
    std::string out = c.out;
    // The sandbox path is known only at run time, so the six characters of "<work>" are replaced
    // here.
    if (const std::size_t at = out.find("<work>"); at != std::string::npos) out.replace(at, 6, box.Work());
    EXPECT_THAT(run.out + run.err, HasSubstr(out));
    EXPECT_EQ(yxtest::Sandbox::Read(tx), c.tx);
  }
}

// A fix started by another process of the framework prints no banner.
TEST(Fix, ChildRunPrintsNoBanner) {
  yxtest::Sandbox box;
  const std::string tx = box.Write("p/tx.go", kTx);
  // This variable is what makes the run count as a child process.
  box.env.push_back("YPROC_PPID=4242");
  // v2.3.0 against the table's "v2.3" checks that a missing third number compares as zero, since
  // the file has to be fixed.
  const yxtest::Outcome run = box.Yx({"fix", "-p", box.Work() + "/p", "-v", "v2.3.0"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(yxtest::Sandbox::Read(tx), kTxFixed);
}

// Calls the fixer directly, without files or a sandbox. The first argument p("/a") contains a
// parenthesis and quotes of its own, and the second call shows that each match ends at its own
// map, so both calls are rewritten.
TEST(Fix, HookPatternKeepsTheFirstArgument) {
  const char* in = "s.BindHookHandlerByMap(p(\"/a\"), map[string]yhttp.HandlerFunc{x: y})\n"
                   "t.BindHookHandlerByMap(q, map[string]yhttp.HandlerFunc{})\n";
  auto [out, err] = cmd::doFixV25Content(in);
  EXPECT_EQ(err, nullptr);
  EXPECT_EQ(out,
            "s.BindHookHandlerByMap(p(\"/a\"), map[yhttp.HookName]yhttp.HandlerFunc{x: y})\n"
            "t.BindHookHandlerByMap(q, map[yhttp.HookName]yhttp.HandlerFunc{})\n");
}

}  // namespace
