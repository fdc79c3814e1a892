/*
 * Tests command-line parsing and prompting. Most parser cases hand ParseArgs an explicit argument
 * list with declarations and compare the positional arguments and stored options with fixed
 * values. With nil declarations ParseArgs refills the process-wide reader, which changes what
 * later lookups in the same process see. Tests that need their own environment, command line or
 * standard input run a child process; the child half skips itself in a normal run, and the parent
 * checks its exit status or output.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "errors/yerror/yerror.h"
#include "internal/rt/env.h"
#include "internal/testutil/testutil.h"
#include "os/ycmd/ycmd.h"
#include "os/yproc/yproc.h"

namespace {

using Options = std::map<std::string, std::string>;
using Args = std::vector<std::string>;

// Copies into a std::map, so that comparing with the expected options does not depend on the order
// of the parser's map.
Options OptionsOf(const ycmd::Parser& p) {
  Options out;
  for (const auto& [k, v] : p.GetOptAll()) out[k] = v;
  return out;
}

rt::Strings StringsOf(const Args& args) { return rt::Strings(args); }

const ycmd::Declarations& HelpAndPath() {
  // The space in "path, p" is trimmed from the name, so -p still matches.
  static const ycmd::Declarations* d = new ycmd::Declarations{{"help,h", false}, {"path, p", true}};
  return *d;
}

TEST(Parser, Table) {
  const ycmd::Declarations flags_abc{{"a", false}, {"b", false}, {"c", false}};
  // With ab declared, -abc could be read as ab and c. The parser takes the shortest prefix
  // instead, a, then finds no flag in bc, and so records nothing at all, not even a.
  const ycmd::Declarations flags_a_ab_c{{"a", false}, {"ab", false}, {"c", false}};
  struct Case {
    Args args;
    ycmd::Declarations declarations;
    ycmd::ParserOption option;
    Args want_args;
    Options want_options;
  };
  // The fields are CaseSensitive, then Strict: strict still folds case, and exact still ignores
  // undeclared options.
  const ycmd::ParserOption strict{false, true};
  const ycmd::ParserOption exact{true, false};
  // In the first row --path=abc loses its dashes, the equals sign is found at index 4, and abc is
  // stored under both path and p. An option taking a value swallows the next argument whatever it
  // looks like, hence -h as the value of -p. The equals form stores its value even for a declared
  // flag, as --a=b shows. An equals sign with nothing after it does not split, so --a= is looked
  // up as a=. A later value replaces an earlier one.
  const Case cases[] = {
      {{"prog", "-h", "--path=abc", "x"}, HelpAndPath(), {}, {"prog", "x"},
       {{"help", ""}, {"h", ""}, {"path", "abc"}, {"p", "abc"}}},
      {{"prog", "-p"}, HelpAndPath(), {}, {"prog"}, {}},       // a value-taking option standing last
      {{"prog", "-p"}, HelpAndPath(), strict, {"prog"}, {}},   // also in strict mode
      {{"prog", "-p", "-h"}, HelpAndPath(), {}, {"prog"}, {{"path", "-h"}, {"p", "-h"}}},
      {{"prog", "--path", "v", "a"}, HelpAndPath(), {}, {"prog", "a"}, {{"path", "v"}, {"p", "v"}}},
      {{"prog", "--HELP"}, HelpAndPath(), {}, {"prog"}, {{"help", ""}, {"h", ""}}},  // case folding
      {{"prog", "--PATH", "v"}, HelpAndPath(), {}, {"prog"}, {{"path", "v"}, {"p", "v"}}},
      {{"prog", "--HELP", "x"}, HelpAndPath(), exact, {"prog", "x"}, {}},  // undeclared when exact
      {{"prog", "--x=1"}, HelpAndPath(), strict, {"prog"}, {}},  // "=" with an undeclared name: ignored
      {{"prog", "--a=b=c"}, {{"a", true}}, {}, {"prog"}, {{"a", "b=c"}}},
      {{"prog", "--a=b"}, {{"a", false}}, {}, {"prog"}, {{"a", "b"}}},
      {{"prog", "--a="}, {{"a", true}}, {}, {"prog"}, {}},  // "a=" is the name: undeclared
      {{"prog", "-abc"}, flags_abc, {}, {"prog"}, {{"a", ""}, {"b", ""}, {"c", ""}}},
      {{"prog", "--abc"}, flags_abc, strict, {"prog"}, {{"a", ""}, {"b", ""}, {"c", ""}}},
      {{"prog", "-abc"}, flags_a_ab_c, {}, {"prog"}, {}},  // a, then bc fails: no going back
      {{"prog", "-ca"}, flags_a_ab_c, {}, {"prog"}, {{"c", ""}, {"a", ""}}},
      {{"prog", "-ap"}, {{"a", false}, {"p", true}}, {}, {"prog"}, {}},  // no value-taking option in a run
      {{"prog", "---x"}, {{"-x", false}}, {}, {"prog"}, {{"-x", ""}}},
      {{"prog", "--"}, {{"-", false}}, {}, {"prog"}, {{"-", ""}}},
      {{"prog", "-", "", "x"}, HelpAndPath(), strict, {"prog", "-", "", "x"}, {}},
      {{"prog", "-x", "y"}, ycmd::Declarations::Make(), {}, {"prog", "y"}, {}},
      {{"prog", "-a\nb"}, {{"a\nb", false}}, strict, {"prog", "-a\nb"}, {}},  // a line feed: positional
      {{"prog", "-v", "1", "-V", "2"}, {{"v", true}, {"V", true}}, exact, {"prog"}, {{"v", "1"}, {"V", "2"}}},
      {{"prog", "-p", "1", "--path", "2"}, HelpAndPath(), {}, {"prog"}, {{"path", "2"}, {"p", "2"}}},
  };
  for (const Case& c : cases) {
    auto [p, err] = ycmd::ParseArgs(StringsOf(c.args), c.declarations, c.option);
    // The messages rely on every row having at least two arguments. ASSERT is needed since a
    // failed parse gives a nil parser, which the next lines would dereference.
    ASSERT_EQ(testutil::ErrorText(err), "<nil>") << c.args[1];
    EXPECT_EQ(p->GetArgAll().ToVector(), c.want_args) << c.args[1];
    EXPECT_EQ(OptionsOf(*p), c.want_options) << c.args[1];
  }
}

TEST(Parser, StrictRefusesUndeclaredOptions) {
  struct Case {
    Args args;
    bool case_sensitive;
    const char* want;
  };
  // The message holds the whole argument, dashes included. For -hz the flag h is recognised but z
  // is not, and the error still names -hz. In the third row matching is exact, so HELP does not
  // find help.
  const Case cases[] = {
      {{"prog", "--x"}, false, "invalid option '--x'"},
      {{"prog", "x", "-hz"}, false, "invalid option '-hz'"},
      {{"prog", "--HELP"}, true, "invalid option '--HELP'"},
      {{"prog", "-a="}, false, "invalid option '-a='"},
  };
  for (const Case& c : cases) {
    auto [p, err] = ycmd::ParseArgs(StringsOf(c.args), HelpAndPath(), {c.case_sensitive, true});
    EXPECT_EQ(testutil::ErrorText(err), c.want);
    EXPECT_EQ(yerror::Code(err).Code(), 53);
    // The parser is withheld even when earlier arguments, such as x before -hz, were already
    // taken.
    EXPECT_TRUE(p.IsNil());
  }
}

TEST(Parser, Getters) {
  // The flag -h takes no value and --path takes src, which leaves prog, build and main.go at
  // indexes 0 to 2.
  auto [p, err] = ycmd::ParseArgs(StringsOf({"prog", "build", "main.go", "-h", "--path", "src"}), HelpAndPath());
  ASSERT_FALSE(err);
  EXPECT_EQ(p->GetArg(2)->String(), "main.go");
  EXPECT_EQ(p->GetArg(0)->String(), "prog");
  EXPECT_EQ(p->GetArg(5, "d")->String(), "d");
  EXPECT_TRUE(p->GetArg(3).IsNil());
  EXPECT_TRUE(p->GetArg(-1).IsNil());
  EXPECT_EQ(p->GetArg(-1, "d")->String(), "d");
  ASSERT_FALSE(p->GetOpt("h").IsNil());  // a given flag is present, with empty text
  EXPECT_EQ(p->GetOpt("h")->String(), "");
  EXPECT_EQ(p->GetOpt("p")->String(), "src");
  EXPECT_TRUE(p->GetOpt("P").IsNil());  // lookups are exact
  EXPECT_EQ(p->GetOpt("x", rt::Any(7))->Int(), 7);
  EXPECT_TRUE(p->ContainsOpt("path"));
  EXPECT_FALSE(p->ContainsOpt("x"));
  // The getters hand out the parser's own list and map.
  EXPECT_EQ(p->GetArgAll().Identity(), p->GetArgAll().Identity());
  EXPECT_EQ(p->GetOptAll().Identity(), p->GetOptAll().Identity());
}

TEST(Parser, MarshalJSON) {
  auto [p, err] = ycmd::ParseArgs(StringsOf({"prog", "-p", "x"}), {{"path,p", true}});
  ASSERT_FALSE(err);
  // passedOptions repeats the declared key, while supportedOptions has one entry per name.
  EXPECT_EQ(rt::ToString(p->MarshalJSON().value),
            R"({"parsedArgs":["prog"],"parsedOptions":{"p":"x","path":"x"},"passedOptions":{"path,p":true},)"
            R"("supportedOptions":{"p":true,"path":true}})");
  auto [raw, raw_err] = ycmd::ParseArgs(StringsOf({"prog", "-v"}), nullptr);
  ASSERT_FALSE(raw_err);
  EXPECT_EQ(rt::ToString(raw->MarshalJSON().value),
            R"({"parsedArgs":["prog"],"parsedOptions":{"v":""},"passedOptions":null,"supportedOptions":null})");
}

TEST(Parser, WithoutDeclarationsUsesTheProcessReader) {
  // Nothing tells the reader which options take values: -v takes the following a, b is left
  // positional, and -x at the end gets empty text.
  auto [p, err] = ycmd::ParseArgs(StringsOf({"prog", "-v", "a", "b", "--n=1", "-x"}), nullptr);
  ASSERT_FALSE(err);
  EXPECT_EQ(p->GetArgAll().ToVector(), (Args{"prog", "b"}));
  EXPECT_EQ(OptionsOf(*p), (Options{{"v", "a"}, {"n", "1"}, {"x", ""}}));
  // The process-wide state now holds the same.
  EXPECT_EQ(ycmd::GetArgAll().ToVector(), (Args{"prog", "b"}));
  EXPECT_EQ(ycmd::GetOpt("v")->String(), "a");
  EXPECT_EQ(ycmd::GetOpt("x")->String(), "");        // given empty: empty, not the default
  EXPECT_EQ(ycmd::GetOpt("x", "d")->String(), "");
  EXPECT_EQ(ycmd::GetOpt("y", "d")->String(), "d");
  EXPECT_TRUE(ycmd::GetOpt("y").IsNil());
  EXPECT_TRUE(ycmd::GetOpt("y", "").IsNil());
  EXPECT_EQ(ycmd::GetOptAll().Len(), 3u);
}

TEST(Parser, GetOptWithEnvChild) {
  // The values expected below depend on the environment and arguments that Parser.GetOptWithEnv
  // sets up.
  if (!testutil::InChild("Parser.GetOptWithEnvChild")) GTEST_SKIP() << "runs as a child of Parser.GetOptWithEnv";
  EXPECT_EQ(ycmd::GetOptWithEnv("yx.ydb.dryrun", rt::Any("d"))->String(), "");  // set, to empty text
  // The key becomes yx.cmd.given for the option and YX_CMD_GIVEN for the environment. Both are
  // set, to line and env.
  EXPECT_EQ(ycmd::GetOptWithEnv("yx_cmd_given")->String(), "line");              // the option first
  EXPECT_EQ(ycmd::GetOptWithEnv("yx.cmd.missing", rt::Any("d"))->String(), "d");
  EXPECT_TRUE(ycmd::GetOptWithEnv("yx.cmd.missing").IsNil());
}

TEST(Parser, GetOptWithEnv) {
  const testutil::ChildRun run = testutil::RunThisTestInChild(
      "Parser.GetOptWithEnvChild", {"YX_YDB_DRYRUN=", "YX_CMD_GIVEN=env", "-YX_CMD_MISSING"}, {"--yx.cmd.given=line"});
  EXPECT_EQ(run.status, 0) << run.output;
}

TEST(Parser, FromContext) {
  auto [p, err] = ycmd::ParseArgs(StringsOf({"prog"}), ycmd::Declarations::Make());
  ASSERT_FALSE(err);
  EXPECT_EQ(ycmd::ParserFromCtx(rt::WithValue(rt::Background(), ycmd::CtxKeyParser, rt::Any(p))), p);
  // A value of another type under the key gives nil, just as a missing one does.
  EXPECT_TRUE(ycmd::ParserFromCtx(rt::WithValue(rt::Background(), ycmd::CtxKeyParser, rt::Any(1))).IsNil());
  EXPECT_TRUE(ycmd::ParserFromCtx(rt::Background()).IsNil());
}

TEST(Scan, ChildReadsLines) {
  if (!testutil::InChild("Scan.ChildReadsLines")) GTEST_SKIP() << "runs as a child of the Scan tests";
  // Sprint puts a space only between neighbours that are both not strings, so the prompt is "name1
  // 2?".
  const std::string first = ycmd::Scan("name", 1, 2, "?");
  const std::string second = ycmd::Scanf("%s>", "again");
  const std::string third = ycmd::Scan();
  // The @@ mark sets the results apart from the prompts, which carry no line feed of their own.
  std::printf("\n@@%s|%s|%s\n", first.c_str(), second.c_str(), third.c_str());
}

TEST(Scan, EndOfInputGivesEmptyText) {
  const testutil::ChildRun run = testutil::RunThisTestInChild("Scan.ChildReadsLines", {});  // from /dev/null
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("name1 2?again>\n@@||\n"), std::string::npos) << run.output;
}

TEST(Scan, ReadsALinePerCallTrimmed) {
  auto output = std::make_shared<std::string>();
  yproc::ProcessPtr p = yproc::NewProcess(std::filesystem::read_symlink("/proc/self/exe").string(), {"--gtest_filter=Scan.ChildReadsLines"},
                                          {"YX_TEST_CHILD=Scan.ChildReadsLines"});
  // The first line is trimmed to Ann. Bo has no line feed but is still returned when the input
  // ends, and the third call finds nothing left.
  p->Stdin = yproc::Stream::Buffer(std::make_shared<std::string>("  Ann \t\nBo"));
  p->Stdout = p->Stderr = yproc::Stream::Buffer(output);
  EXPECT_EQ(testutil::ErrorText(p->Run(rt::Background())), "<nil>");
  EXPECT_NE(output->find("name1 2?again>\n@@Ann|Bo|\n"), std::string::npos) << *output;
}

}  // namespace
