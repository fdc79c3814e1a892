// The evaluator against go/types: a small Go program under
// testdata/constant/oracle prints each exported constant's name, type, kind
// and exact value; the evaluator must print the same for every constant of
// the corpus, or skip it for want of full type information.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "internal/golang/constant.h"
#include "internal/golang/constant_tool_test.h"
#include "internal/testutil/testutil.h"

namespace golang {
namespace {

using tooltest::Go;
using tooltest::GoRoot;
using tooltest::RunProgram;
using tooltest::SourceDir;

// The oracle's output: package path to its lines, "name\ttype\tkind\texact".
using Listing = std::map<std::string, std::map<std::string, std::string>>;

// Files lines under the latest "package " heading. The key is the text before the first tab, the
// constant's name; the value is the whole line, so one comparison covers type, kind and exact
// value.
Listing ParseListing(const std::string& text) {
  Listing out;
  std::istringstream in(text);
  std::string line, pkg;
  while (std::getline(in, line)) {
    if (line.rfind("package ", 0) == 0) {
      pkg = line.substr(8);
      // Creates the entry even when no constant follows.
      out[pkg];
      continue;
    }
    out[pkg][line.substr(0, line.find('\t'))] = line;
  }
  return out;
}

// Builds the oracle program once for the suite in a temporary folder; the tests then share the
// binary and do their work through Compare.
class ConstantOracle : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // mkdtemp writes the generated name over the X characters, so this must be a writable array.
    char tmpl[] = "/tmp/constoracle-XXXXXX";
    folder_ = mkdtemp(tmpl);
    oracle_ = folder_ + "/constoracle";
    RunProgram(Go(), {"build", "-o", oracle_, "."}, SourceDir() + "/oracle", {"GOPROXY=off", "GOFLAGS=-mod=mod"});
  }
  static void TearDownTestSuite() {
    // rmdir removes only an empty folder, so the binary goes first.
    std::remove(oracle_.c_str());
    rmdir(folder_.c_str());
  }

  // Runs both over the packages (listed from dir) and compares them.
  void Compare(const std::string& dir, const rt::Strings& packages, const rt::Strings& list_patterns, const rt::Strings& env = {}) {
    Listing want = ParseListing(RunProgram(oracle_, packages, dir, env));
    auto [graph, err] = ListPackages(dir, list_patterns);
    ASSERT_FALSE(err) << testutil::ErrorText(err);
    ConstEvaluator ev;
    // The whole graph is added, not just the compared packages, because a constant may refer to
    // one in a dependency.
    for (const GoPackage& p : graph) ev.AddPackage(p);
    int compared = 0;
    std::map<std::string, int> skipped_reasons;
    for (const std::string& path : packages) {
      auto [got, err2] = ev.ExportedConstants(path);
      ASSERT_FALSE(err2) << testutil::ErrorText(err2);
      std::map<std::string, std::string>& expected = want[path];
      // Names the evaluator accounted for, with a value or as skipped. Whatever the oracle lists
      // beyond these is reported as missing at the end.
      std::set<std::string> seen;
      for (const ConstantInfo& c : got.constants) {
        std::string line = c.name + "\t" + c.type + "\t" + std::string(ConstKindName(c.kind)) + "\t" + c.exact;
        // For a name the oracle does not list, expected gives an empty line, so a surplus constant
        // fails here as well.
        EXPECT_EQ(expected[c.name], line) << "in " << path;
        seen.insert(c.name);
        ++compared;
      }
      for (const SkippedConstant& s : got.skipped) {
        seen.insert(s.name);
        // A skipped name that the oracle does not list either is no disagreement.
        if (expected.count(s.name)) {
          // go/types has a value; only a want of type information excuses the gap.
          EXPECT_EQ(s.reason.rfind("needs full type information", 0), 0u) << path << "." << s.name << ": " << s.reason;
          // Cut to 60 characters, so that reasons differing only further on are counted together.
          ++skipped_reasons[s.reason.substr(0, 60)];
        }
      }
      for (const auto& [name, line] : expected) EXPECT_TRUE(seen.count(name)) << "missing " << line << " in " << path;
    }
    // Without this, a run that found no constants on either side would pass.
    EXPECT_GT(compared, 0);
    std::ostringstream note;
    note << compared << " constants agree;";
    for (const auto& [reason, n] : skipped_reasons) note << " " << n << " skipped (" << reason << ")";
    RecordProperty("agreement", note.str());
    std::cout << note.str() << "\n";
  }

  static std::string folder_;
  static std::string oracle_;
};

std::string ConstantOracle::folder_;
std::string ConstantOracle::oracle_;

TEST_F(ConstantOracle, AgreesOnTheFixtureModules) {
  Compare(SourceDir() + "/demo", {"demo", "demo/internal/consts", "demo/internal/broken", "example.com/units"}, {});
}

TEST_F(ConstantOracle, AgreesOnTheStandardLibrary) {
  const std::string goroot = GoRoot();
  std::istringstream in(RunProgram(Go(), {"list", "std"}, goroot + "/src"));
  rt::Strings packages;
  // Packages under vendor/ are not compared.
  for (std::string line; std::getline(in, line);)
    if (line.rfind("vendor/", 0) != 0) packages.Append(line);
  Compare(goroot + "/src", packages, {"std"});
}

TEST_F(ConstantOracle, AgreesOnDebiansProtobufAndGrpcSources) {
  const std::string gopath = "/usr/share/gocode";
  rt::Strings packages{"google.golang.org/protobuf/proto", "google.golang.org/protobuf/reflect/protoreflect",
                       "google.golang.org/protobuf/encoding/protowire", "google.golang.org/protobuf/types/descriptorpb",
                       "google.golang.org/grpc", "google.golang.org/grpc/codes", "google.golang.org/grpc/connectivity",
                       "google.golang.org/grpc/internal/transport"};
  // One source file stands for the whole installation; without it the test is skipped, not failed.
  if (!std::ifstream(gopath + "/src/google.golang.org/grpc/codes/codes.go")) GTEST_SKIP() << "golang-google-grpc-dev is not installed";
  // These sources lie in a GOPATH tree, so module mode is switched off. The settings hold for the
  // whole process and are removed afterwards for the sake of other tests; a fatal failure inside
  // Compare returns only from Compare, so the removal still happens.
  setenv("GO111MODULE", "off", 1);
  setenv("GOPATH", gopath.c_str(), 1);
  Compare(gopath + "/src", packages, packages);
  unsetenv("GO111MODULE");
  unsetenv("GOPATH");
}

}  // namespace
}  // namespace golang
