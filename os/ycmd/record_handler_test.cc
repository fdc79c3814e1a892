#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "errors/yerror/yerror.h"
#include "internal/testutil/testutil.h"
#include "os/ycmd/ycmd.h"
#include "util/ymeta/ymeta.h"

namespace handlertest {

struct BuildInput {
  YX_RECORD(BuildInput, "main");
  YX_EMBED(Meta, R"(name:"build")", ::ymeta::Meta);
  YX_FIELD(Path, R"(short:"p" d:".")", std::string);
  YX_FIELD(Force, R"(short:"f" orphan:"true" d:"true")", bool) = false;
  YX_FIELD(Quiet, R"(orphan:"1")", bool) = false;
  YX_FIELD(Count, R"(v:"min:1#count must be at least 1" default:"1")", rt::Int);
  YX_FIELD(File, R"(arg:"true")", std::string);
  YX_FIELD(Dst, R"(arg:"on" d:"out")", std::string);
  YX_FIELD(Tags, R"(name:"label")", std::string);
};
struct BuildOutput {
  YX_RECORD(BuildOutput, "main");
  YX_FIELD(Seen, "", ::handlertest::BuildInput);
};
struct DbInput {
  YX_RECORD(DbInput, "main");
  YX_FIELD(Password, "", std::string);
  YX_FIELD(Link, "", std::string);
  YX_FIELD(Dsn, "", std::string);
  YX_FIELD(User, "", std::string);
};
struct DbOutput {
  YX_RECORD(DbOutput, "main");
};
// Each method's input names the record itself, so the record's command is
// the method's.
struct BuildApp {
  YX_RECORD(BuildApp, "main");
  YX_EMBED(Meta, R"(name:"build")", ::ymeta::Meta);
  rt::Result<rt::Ptr<BuildOutput>> Build(const rt::Context& ctx, BuildInput in) {
    if (ycmd::ParserFromCtx(ctx).IsNil()) return {nullptr, rt::NewError("no parser in the context")};
    return {rt::New<BuildOutput>(BuildOutput{in}), nullptr};
  }
  YX_METHOD(Build);
};
struct DbApp {
  YX_RECORD(DbApp, "main");
  YX_EMBED(Meta, R"(name:"Db")", ::ymeta::Meta);
  rt::Result<rt::Ptr<DbOutput>> Db(const rt::Context&, DbInput) { return {rt::New<DbOutput>(), nullptr}; }
  YX_METHOD(Db);
};

}  // namespace handlertest

namespace {

using namespace handlertest;

// Runs the command's handler as the runner does: over its own parse of
// args, with the positional texts under CtxKeyArguments.
rt::Result<rt::Any> RunOf(const ycmd::Command& cmd, const std::vector<std::string>& args,
                          const std::vector<std::string>& positional = {}) {
  auto declarations = ycmd::Declarations::Make();
  for (const ycmd::Argument& a : cmd.Arguments) {
    if (!a.IsArg) declarations.Set(a.Short.empty() ? a.Name : a.Name + "," + a.Short, !a.Orphan);
  }
  std::vector<std::string> line{"prog"};
  line.insert(line.end(), args.begin(), args.end());
  auto [parser, err] = ycmd::ParseArgs(rt::Strings(line), declarations);
  if (err) return {rt::Any(), err};
  const rt::Context ctx = rt::WithValue(rt::Background(), ycmd::CtxKeyArguments, rt::Any(rt::Strings(positional)));
  return cmd.FuncWithValue(ctx, parser);
}

const ycmd::Command& Build() {
  static const rt::Ptr<ycmd::Command>* cmd = new rt::Ptr<ycmd::Command>(ycmd::NewFromObject(BuildApp{}).value);
  return **cmd;
}

BuildInput Seen(const rt::Result<rt::Any>& run) {
  EXPECT_EQ(testutil::ErrorText(run.err), "<nil>");
  if (run.err) return {};
  return run.value.Get<rt::Ptr<BuildOutput>>()->Seen;
}

TEST(RecordHandler, FillsTheInputRecord) {
  struct Case {
    std::vector<std::string> args, positional;
    std::string path;
    bool force, quiet;
    rt::Int count;
    std::string file, dst;
  };
  const Case cases[] = {
      {{}, {}, ".", true, false, 1, "", "out"},  // defaults
      {{"-p", "src", "-f=0", "--Quiet"}, {"a"}, "src", true, true, 1, "a", "out"},  // false is empty: default
      {{"--path", "x", "--quiet", "--count", "3"}, {"a", "b", "c"}, "x", true, true, 3, "a", "b"},
      {{"--Quiet=off", "-f"}, {}, ".", true, false, 1, "", "out"},
  };
  for (const Case& c : cases) {
    const BuildInput in = Seen(RunOf(Build(), c.args, c.positional));
    EXPECT_EQ(in.Path, c.path);
    EXPECT_EQ(in.Force, c.force);
    EXPECT_EQ(in.Quiet, c.quiet);
    EXPECT_EQ(in.Count, c.count);
    EXPECT_EQ(in.File, c.file);
    EXPECT_EQ(in.Dst, c.dst);
  }
  // An option whose name is neither the field's name nor one of its
  // conversion tags never reaches the field.
  EXPECT_EQ(Seen(RunOf(Build(), {"--label", "l"})).Tags, "");
}

TEST(RecordHandler, EachRunFillsANewRecord) {
  EXPECT_TRUE(Seen(RunOf(Build(), {"--quiet", "--label", "l"})).Quiet);
  EXPECT_FALSE(Seen(RunOf(Build(), {})).Quiet);
}

TEST(RecordHandler, ValidationFailure) {
  auto [value, err] = RunOf(Build(), {"--count", "0"});
  EXPECT_EQ(testutil::ErrorText(err), "arguments validation failed for command \"build\": count must be at least 1");
  EXPECT_EQ(yerror::Code(err).Code(), 51);
  EXPECT_TRUE(value.IsNil());
}

TEST(RecordHandler, DebugLogChild) {
  if (!testutil::InChild("RecordHandler.DebugLogChild")) GTEST_SKIP() << "runs as a child of RecordHandler.DebugLogMasksSecrets";
  auto [db, err] = ycmd::NewFromObject(DbApp{});
  ASSERT_FALSE(err);
  auto [value, run_err] = RunOf(*db, {"--password", "hunter2", "--link", "mysql:root:linkpw@tcp(127.0.0.1:3306)/db",
                                      "--dsn", "pgsql://admin:dsnpw@127.0.0.1:5432/app", "--user", "admin"});
  EXPECT_FALSE(run_err);
}

TEST(RecordHandler, DebugLogMasksSecrets) {
  const testutil::ChildRun run = testutil::RunThisTestInChild("RecordHandler.DebugLogChild", {"YX_DEBUG=1"});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("input command data map: "), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("input object assigned data: "), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("\"Dsn\":\"pgsql://admin:******@127.0.0.1:5432/app\""), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("\"User\":\"admin\""), std::string::npos) << run.output;
  for (const char* secret : {"hunter2", "linkpw", "dsnpw"}) {
    EXPECT_EQ(run.output.find(secret), std::string::npos) << secret << " in\n" << run.output;
  }
}

}  // namespace
