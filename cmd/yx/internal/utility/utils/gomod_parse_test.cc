// The go.mod reader against the Go tool chain's own reading of the same
// files (go mod edit -json).
#include "cmd/yx/internal/utility/utils/gomod_parse.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "encoding/yjson/yjson.h"
#include "internal/platform/platform.h"
#include "internal/rt/context.h"
#include "internal/testutil/temp_folder.h"
#include "internal/testutil/testutil.h"
#include "os/yproc/yproc.h"

namespace utils {
namespace {

using ::testing::StartsWith;

// Holds no expected values: the wanted module and requirements come from the go command's JSON at
// run time, so a new case needs only a label and a text.
struct Case {
  const char* name;
  const char* text;
};

// Valid files: what the Go tool chain reads from them is what we read.
const Case kValid[] = {
    {"one-line", "module demo\n\ngo 1.19\n\nrequire example.com/a v1.2.3\n"},
    {"blocks, comments and indirect markers",
     "// The application.\nmodule example.com/app // trailing\n\ngo 1.19\n\n"
     "require (\n\t// a note\n\texample.com/a v1.0.0\n\texample.com/b v1.1.0 // indirect\n"
     "\t\"example.com/quoted\" v0.1.0 // indirect; kept for the tests\n"
     "\texample.com/c/v2 v2.0.0 // not marked: indirect\n\texample.com/d v1.0.0 //indirect\n)\n\n"
     "require example.com/e v0.0.0-20230101000000-abcdefabcdef // indirect\n\n"
     "replace example.com/a => ../a\n\nexclude example.com/b v1.0.1\n\n"
     "replace (\n\texample.com/b v1.1.0 => example.com/b2 v1.1.1\n)\n"},
    {"quoted module with escapes and a module block", "module (\n\t\"example.com/e\\u0073c\"\n)\n\nrequire \"x.org/y\" \"v1.0.0\"\n"},
    {"empty block and crlf", "module demo\r\n\r\nrequire ()\r\nrequire (\r\n\tx.org/y v1.0.0\r\n)\r\n"},
    {"comments after the parentheses", "module demo\nrequire ( // a\n\tx.org/y v1.0.0\n) // b\nrequire ( ) // c\n"},
    {"no requirements", "module demo\n"},
    {"words that hold slashes", "module a/b//c\nrequire a.b/c v1.0.0// indirect\n"},
};

// Files the Go tool chain refuses; so do we, naming the line.
struct Invalid {
  const char* name;
  const char* text;
  const char* message;
};
const Invalid kInvalid[] = {
    {"unterminated block", "module demo\nrequire (\n\tx.org/y v1.0.0\n", "line 2: syntax error (unterminated block)"},
    {"c comment", "module demo /* app */\n", "line 1: mod files must use // comments"},
    {"unterminated quote", "module \"demo\n", "line 1: unexpected newline in string"},
    {"require without version", "module demo\nrequire x.org/y\n", "line 2: usage: require module/path v1.2.3"},
    {"repeated module", "module a\nmodule b\n", "line 2: repeated module statement"},
    {"text after the closing paren", "module demo\nrequire (\n\tx.org/y v1.0.0\n) x\n",
     "line 4: syntax error (expected newline after closing paren)"},
    {"parenthesis in the middle of a line", "module demo\nrequire ( x.org/y v1.0.0\n", "line 2: usage: require"},
    {"backquoted path", "module `demo`\n", "line 1: invalid quoted string `demo`"},
    {"control character", "\nmodule de\x01mo\n", "line 2: unexpected input character"},
    {"bad escape", "module \"de\\qmo\"\n", "line 1: invalid quoted string"},
};

class GoModParse : public testutil::TempFolder {
 protected:
  // go mod edit -json over text: its output, or an error.
  rt::Result<std::string> GoRead(std::string_view text) {
    // The file has to be in place before the command starts, because go mod edit reads the go.mod
    // of its working folder.
    Write("go.mod", text);
    // The cd happens in the child shell, so the test's own working folder stays put, and && keeps
    // go from running elsewhere if it fails. GOPROXY=off rules out module downloads.
    return yproc::ShellExec(rt::Background(), "cd " + platform::QuoteShellArg(dir_.string()) + " && go mod edit -json",
                            {"GOFLAGS=", "GO111MODULE=on", "GOPROXY=off"});
  }
};

// Both readers get the same text, and requirements are compared by index, so their order counts as
// well as their content.
TEST_F(GoModParse, ReadsWhatTheGoToolChainReads) {
  for (const Case& c : kValid) {
    SCOPED_TRACE(c.name);
    auto [json, go_err] = GoRead(c.text);
    // Stops here on failure, since the output would then be no JSON to compare with.
    ASSERT_FALSE(go_err) << json;
    const yjson::JsonPtr want = yjson::New(json);
    auto [mod, err] = ParseGoMod(c.text);
    ASSERT_FALSE(err) << testutil::ErrorText(err);
    EXPECT_EQ(mod.Module, want->Get("Module.Path")->String());
    std::size_t count = 0;
    for (; want->Get("Require." + std::to_string(count) + ".Path") != nullptr; ++count) {
      // Goes on counting instead of leaving the loop, which avoids reading past our list and still
      // finds Go's total. If Go lists 5 and we hold 3, indexes 3 and 4 are skipped and count ends
      // at 5.
      if (count >= mod.Require.size()) continue;
      const std::string at = "Require." + std::to_string(count) + ".";
      EXPECT_EQ(mod.Require[count].Path, want->Get(at + "Path")->String());
      EXPECT_EQ(mod.Require[count].Version, want->Get(at + "Version")->String());
      // Go leaves Indirect out of the JSON when it is false, hence the default.
      EXPECT_EQ(mod.Require[count].Indirect, want->Get(at + "Indirect", false)->Bool()) << mod.Require[count].Path;
    }
    // Catches a requirement missing on our side as well as one too many.
    EXPECT_EQ(mod.Require.size(), count);
  }
}

// Go's refusal is checked first, which keeps the table true to the tool chain. Only the fact that
// it fails counts: its wording is not compared with ours.
TEST_F(GoModParse, RefusesWhatTheGoToolChainRefusesAndNamesTheLine) {
  for (const Invalid& c : kInvalid) {
    SCOPED_TRACE(c.name);
    auto [json, go_err] = GoRead(c.text);
    EXPECT_TRUE(go_err) << json;
    auto [mod, err] = ParseGoMod(c.text);
    // Without an error there is no message for the next check.
    ASSERT_TRUE(err);
    EXPECT_THAT(testutil::ErrorText(err), StartsWith(c.message));
  }
}

}  // namespace
}  // namespace utils
